#include "PostgresTestServer.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Outcome of one psql run: ok only for a normal exit with code 0, output is the trimmed standard
// output, errorOutput the untrimmed standard error.
struct PsqlRun {
    bool ok = false;
    QString output;
    QString errorOutput;
};

// psql as any user against any host and port, apart from the server's own
// runSql().
PsqlRun psql(const QString &host, quint16 port, const QString &user, const QString &password, const QString &sql)
{
    QProcess process;
    // A default-constructed environment is empty, so no PG variable of the test process reaches
    // psql; only PATH, the C.UTF-8 locale and, when given, the password are set.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    // An empty password sets no PGPASSWORD at all; with -w psql then fails instead of prompting,
    // which the "no password" row relies on.
    if (!password.isEmpty())
        environment.insert(u"PGPASSWORD"_s, password);
    process.setProcessEnvironment(environment);
    // -X skips any psqlrc, -A and -t print unaligned rows without headers so a one-column answer
    // is just its value, and -w never asks for a password; the connection always goes to the
    // postgres database.
    process.start(PostgresTestServer::binDirectory() + u"/psql"_s,
                  {u"-X"_s, u"-A"_s, u"-t"_s, u"-w"_s, u"-h"_s, host, u"-p"_s, QString::number(port), u"-U"_s, user,
                   u"-d"_s, u"postgres"_s, u"-c"_s, sql});
    // The wait's own result is not looked at; the outcome is read only from the exit status and
    // exit code.
    process.waitForFinished(60'000);
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

// The first line of postmaster.pid holds the postmaster's PID; 0 comes back when the file cannot
// be opened.
qint64 postmasterPid(const QString &dataDirectory)
{
    QFile pidFile(dataDirectory + u"/postmaster.pid"_s);
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

// A process that has ended but is not yet reaped counts as ended.
bool isProcessRunning(qint64 pid)
{
    // A missing /proc entry means there is no such process, so this counts as not running.
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name in stat sits in parentheses and may itself contain ')' or spaces, so the
    // state is looked up after the last ')': for "123 (postgres) S 1 …" nameEnd is the ')', and
    // nameEnd + 2 skips the space to "S". State "Z" is a zombie, counted as ended.
    const qsizetype nameEnd = text.lastIndexOf(')');
    return nameEnd >= 0 && text.mid(nameEnd + 2, 1) != "Z";
}

} // namespace

// The throw-away PostgreSQL server of the tests: a real server started in a
// folder of its own, reached over its socket and over TCP with a password,
// several at once, and gone without a trace when stopped or orphaned.
class TestPostgresTestServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // binDirectory() is empty when the server programs are not found; every later test needs
        // them, so the whole case stops here.
        if (PostgresTestServer::binDirectory().isEmpty())
            QFAIL("PostgreSQL's server programs are not installed (postgresql-15)");
    }

    void runsSqlOverItsSocket()
    {
        PostgresTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // The server's socket file is named .s.PGSQL.<port> inside its socket directory, so its
        // presence shows the server listens there on the port it reports.
        QVERIFY(QFile::exists(server.socketDirectory() + u"/.s.PGSQL."_s + QString::number(server.port())));

        const auto answer = server.runSql(
            u"SELECT 1; SELECT current_user, current_setting('server_encoding'), current_setting('lc_collate');"_s);
        QVERIFY2(answer.ok, qPrintable(answer.errorOutput));
        // Both statements' rows come back as lines, columns joined by '|': the first SELECT gives
        // "1", the second one line of three values.
        QCOMPARE(answer.output, u"1\nkalvora_test|UTF8|C.UTF-8"_s);

        QVERIFY(server.runSql(u"CREATE DATABASE studio_db"_s).ok);
        QVERIFY(server.runSql(u"CREATE TABLE t (n int); INSERT INTO t VALUES (7)"_s, u"studio_db"_s).ok);
        QCOMPARE(server.runSql(u"SELECT n FROM t"_s, u"studio_db"_s).output, u"7"_s);

        // The first error ends the run: nothing after it is done.
        const auto failed = server.runSql(u"SELECT 1/0; INSERT INTO t VALUES (8);"_s, u"studio_db"_s);
        QVERIFY(!failed.ok);
        QVERIFY2(failed.errorOutput.contains(u"division by zero"_s), qPrintable(failed.errorOutput));
        // Count 1 is the row 7 inserted before; the 8 after the failed division was never
        // inserted.
        QCOMPARE(server.runSql(u"SELECT count(*) FROM t"_s, u"studio_db"_s).output, u"1"_s);

        QCOMPARE(server.connectionString(u"studio_db"_s),
                 u"Provider=PostgreSQL;Data Source=%1:%2;User ID=kalvora_test;Initial Catalog=studio_db"_s
                     .arg(server.socketDirectory())
                     .arg(server.port()));
        QCOMPARE(server.tcpConnectionString(u"studio"_s, u"secret"_s),
                 u"Provider=PostgreSQL;Data Source=127.0.0.1:%1;User ID=studio;Password=secret"_s.arg(server.port()));
    }

    void logsInOverTcpWithAPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // The rows differ only in the password: letter case matters ("Secret"), and a null QString
        // gives psql no password at all.
        QTest::newRow("right password") << u"secret"_s << true;
        QTest::newRow("wrong password") << u"Secret"_s << false;
        QTest::newRow("no password") << QString() << false;
    }

    void logsInOverTcpWithAPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        PostgresTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // Each data row starts its own server, so the role is created afresh every time.
        const auto created = server.runSql(u"CREATE ROLE studio LOGIN PASSWORD 'secret' CREATEDB"_s);
        QVERIFY2(created.ok, qPrintable(created.errorOutput));

        const PsqlRun login = psql(u"127.0.0.1"_s, server.port(), u"studio"_s, password, u"SELECT current_user"_s);
        QVERIFY2(login.ok == accepted, qPrintable(login.errorOutput));
        // A refused login must fail over the password, not for another reason such as a missing
        // role.
        if (accepted)
            QCOMPARE(login.output, u"studio"_s);
        else
            QVERIFY2(login.errorOutput.contains(u"password"_s), qPrintable(login.errorOutput));
    }

    void twoServersRunSideBySide()
    {
        PostgresTestServer first;
        PostgresTestServer second;
        QVERIFY2(first.start(), qPrintable(first.errorText()));
        QVERIFY2(second.start(), qPrintable(second.errorText()));
        // Side by side, the servers must differ in port and folder, or one would block the other's
        // start.
        QVERIFY(first.port() != second.port());
        QVERIFY(first.folder() != second.folder());

        QVERIFY(first.runSql(u"CREATE TABLE only_in_first (n int)"_s).ok);
        QCOMPARE(first.runSql(u"SELECT count(*) FROM pg_tables WHERE tablename = 'only_in_first'"_s).output, u"1"_s);
        // The table made in the first server is absent from the second, so they are separate
        // clusters.
        QCOMPARE(second.runSql(u"SELECT count(*) FROM pg_tables WHERE tablename = 'only_in_first'"_s).output, u"0"_s);
    }

    void stoppedServerLeavesNothingBehind()
    {
        // Held in a unique_ptr so that reset() can run the destructor partway through the test,
        // before the checks of what it left.
        auto server = std::make_unique<PostgresTestServer>();
        QVERIFY2(server->start(), qPrintable(server->errorText()));
        QVERIFY(server->runSql(u"CREATE ROLE studio LOGIN PASSWORD 'secret'"_s).ok);
        // Folder, socket directory, port and PID are copied out first, as the object is gone after
        // the reset.
        const QString folder = server->folder();
        const QString socketDirectory = server->socketDirectory();
        const quint16 port = server->port();
        const qint64 pid = postmasterPid(server->dataDirectory());
        QVERIFY(isProcessRunning(pid));

        // Destroying the server is what stops it; no separate stop call is made.
        server.reset();

        QVERIFY(!QDir(folder).exists());
        // The folder must already be gone when the destructor returns, while QTRY_VERIFY gives the
        // postmaster a while to end.
        QTRY_VERIFY(!isProcessRunning(pid));
        // Neither the superuser's socket login nor the role's TCP login works any more on the old
        // port.
        QVERIFY(!psql(socketDirectory, port, PostgresTestServer::superUser(), {}, u"SELECT 1"_s).ok);
        QVERIFY(!psql(u"127.0.0.1"_s, port, u"studio"_s, u"secret"_s, u"SELECT 1"_s).ok);
    }

    void serverOfADeadProgramIsRemovedByTheNextStart()
    {
        QProcess child;
        // The child program starts a server of its own and prints that server's folder as its
        // first line; up to 120 s is allowed for that start.
        child.start(QCoreApplication::applicationDirPath() + u"/postgres_orphan_child"_s);
        QVERIFY(child.waitForReadyRead(120'000));
        const QString folder = QString::fromLocal8Bit(child.readLine()).trimmed();
        const qint64 pid = postmasterPid(folder + u"/data"_s);
        QVERIFY2(isProcessRunning(pid), qPrintable(folder));

        // Told to end, the child exits with code 1 and leaves its postmaster running with no
        // owner.
        child.write("end\n");
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 1);
        QVERIFY(isProcessRunning(pid));

        PostgresTestServer next;
        // Only a new start is made here; that start must find the orphan, end its postmaster and
        // remove its folder.
        QVERIFY2(next.start(), qPrintable(next.errorText()));
        QTRY_VERIFY(!isProcessRunning(pid));
        QVERIFY(!QDir(folder).exists());
    }
};

KALVORA_TEST_GUILESS_MAIN(TestPostgresTestServer)

#include "tst_PostgresTestServer.moc"
