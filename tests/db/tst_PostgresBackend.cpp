/*
 * Tests the PostgreSQL backend against one test server that initTestCase starts, with login roles
 * created there that later rows log in as. Data-driven slots pair a _data function with rows of
 * input and expected results or messages. Most tests make a database of their own, through
 * CreateProgramDatabase or TwoCopies, so that no two tests share rows. The server's
 * pg_stat_activity view, read through runSql, shows the program's connections by application_name
 * 'Kalvora'. The lock test installs a PostgresWait hook to act while a statement waits, and clears
 * it before checking.
 */
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/postgres/PostgresConnection.h"
#include "db/postgres/PostgresConnectionString.h"
#include "db/postgres/PostgresWait.h"

#include "PostgresTestServer.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// What only the PostgreSQL backend has: its connection strings, logins and
// their errors, connections pooled under the operation frames, identities of
// several program copies, and reads of thousands of per-order tables on a
// server with PostgreSQL's default settings.
class TestPostgresBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void connectionStrings_data();
    void connectionStrings();
    void theDefaultStringKeepsTheEmbeddedServer();
    void testConnectionReports_data();
    void testConnectionReports();
    void passwordsQuotedAsSqlServerReadsThem_data();
    void passwordsQuotedAsSqlServerReadsThem();
    void operationFramesSharePooledConnections();
    void identitiesComeFromEachCopysOwnInsert();
    void aDroppedPooledConnectionIsReplaced();
    void connectionLostWhileWaitingRunsOnlyReadsAgain_data();
    void connectionLostWhileWaitingRunsOnlyReadsAgain();
    void unitsOfTwoCopiesDoNotMixTheirWork();
    void thousandsOfTablesAreReadOneFrameEach();

private:
    // Builds settings for one connection string and database name, with this computer's name in
    // the environment.
    ProgramSettings settingsFor(const QString &connectionString, const QString &database = u"KalvoraDatabase"_s);
    // Started once in initTestCase. Qt Test runs that before every _data function, so the data
    // functions can already use its connection strings.
    PostgresTestServer m_server;
};

namespace {

// Two program copies (two pools, as two processes have) on a new database
// with the program's tables.
struct TwoCopies {
    // Both connections open with the server's socket string, but only the first creates the
    // database and its further tables. Each CREATE TABLE is prefixed by the USE line, so the
    // tables land in the new database and not in the one the connection opened on.
    TwoCopies(const PostgresTestServer &server, const QString &database)
        : use(u"USE "_s + database + u";\r\n"_s)
    {
        first.open(server.connectionString());
        second.open(server.connectionString());
        first.execute(SchemaStatements::createDatabase(database, QString(), 5).join(u"\r\n"_s), {});
        for (const auto &table : SchemaStatements::furtherTables())
            first.execute(use + SchemaStatements::createTable(table).join(u"\r\n"_s), {});
    }

    // The pools are declared before the connections that hold them. Members are built in
    // declaration order, so each pool exists before its connection uses it, and it is destroyed
    // after that connection.
    PostgresPool firstPool;
    PostgresPool secondPool;
    PostgresConnection first{firstPool};
    PostgresConnection second{secondPool};
    // Set in the initializer list, so it is ready when the constructor body prefixes statements
    // with it.
    const QString use; // the USE line of the database
};

} // namespace

void TestPostgresBackend::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    // The password holds a semicolon, so the "password login" row has to quote it in the
    // connection string.
    const auto created = m_server.runSql(u"CREATE ROLE studio LOGIN PASSWORD 's3cret;pass' CREATEDB"_s);
    QVERIFY2(created.ok, qPrintable(created.errorOutput));
    // Passwords with what a connection string must quote: as SQL literals,
    // an apostrophe doubled (the backslash is an ordinary character).
    const auto quoting = m_server.runSql(u"CREATE ROLE front LOGIN PASSWORD 'a b\\c''d;e';\n"
                                         "CREATE ROLE editor LOGIN PASSWORD 'say \"cheese\"; it''s';\n"
                                         "CREATE ROLE owner LOGIN PASSWORD 'Anna''s';"_s);
    QVERIFY2(quoting.ok, qPrintable(quoting.errorOutput));
}

ProgramSettings TestPostgresBackend::settingsFor(const QString &connectionString, const QString &database)
{
    // The environment is this computer's name with an empty second field; the connection string
    // and database are then set on top of it.
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setConnectionString(connectionString);
    settings.setDatabaseName(database);
    return settings;
}

void TestPostgresBackend::connectionStrings_data()
{
    // An empty error means the string must parse; an empty host, port, user or password means the
    // parse must leave that field empty.
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("host and port") << u"Provider=PostgreSQL;Data Source=studio-server:5433;User ID=studio;Password=x"_s
                                   << u"studio-server"_s << u"5433"_s << u"studio"_s << u"x"_s << QString();
    // The provider name matches regardless of case, UID and PWD stand for User ID and Password,
    // and a comma can separate host and port.
    QTest::newRow("SQL Server's comma") << u"Provider=postgresql;Data Source=10.0.0.5,5432;UID=a;PWD=b"_s
                                        << u"10.0.0.5"_s << u"5432"_s << u"a"_s << u"b"_s << QString();
    // The brackets of an IPv6 address are dropped, leaving the bare address as the host.
    QTest::newRow("IPv6 address") << u"Provider=PostgreSQL;Data Source=[::1]:5434"_s << u"::1"_s << u"5434"_s
                                  << QString() << QString() << QString();
    // A folder path is taken whole as the host, with no port.
    QTest::newRow("socket folder") << u"Provider=PostgreSQL;Data Source=/run/postgresql"_s << u"/run/postgresql"_s
                                   << QString() << QString() << QString() << QString();
    QTest::newRow("quoted password with a semicolon")
        << u"Provider=PostgreSQL;Data Source=db;User ID=studio;Password=\"a;b\""_s << u"db"_s << QString()
        << u"studio"_s << u"a;b"_s << QString();
    // With integrated security and an empty quoted User ID, the parsed user is empty.
    QTest::newRow("integrated security logs in as this user")
        << u"Provider=PostgreSQL;Integrated Security=SSPI;User ID=\"\";Data Source=db"_s << u"db"_s << QString()
        << QString() << QString() << QString();
    QTest::newRow("no data source") << u"Provider=PostgreSQL;User ID=a"_s << QString() << QString() << QString()
                                    << QString() << u"The connection string names no server: write Data Source=host:port."_s;
    QTest::newRow("port not a number") << u"Provider=PostgreSQL;Data Source=db:http"_s << QString() << QString()
                                       << QString() << QString()
                                       << u"The port \"http\" of the data source is not a number from 1 to 65535."_s;
    QTest::newRow("an instance name") << u"Provider=PostgreSQL;Data Source=db\\SQLEXPRESS"_s << QString() << QString()
                                      << QString() << QString()
                                      << u"A PostgreSQL data source names a host (and port), not an instance: \"db\\SQLEXPRESS\"."_s;
}

void TestPostgresBackend::connectionStrings()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, error);
    // Every row, including the failing ones, must first be recognised as a PostgreSQL string.
    QVERIFY(IsPostgresConnectionString(connectionString));
    try {
        const PostgresTarget target = ParsePostgresConnectionString(connectionString);
        // If a row that expects an error parses without one, this fails. If a row that expects
        // success throws, the catch compares the message to an empty error and fails there.
        QCOMPARE(QString(), error);
        QCOMPARE(target.host, host);
        QCOMPARE(target.port, port);
        QCOMPARE(target.user, user);
        QCOMPARE(target.password, password);
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestPostgresBackend::theDefaultStringKeepsTheEmbeddedServer()
{
    // The default string for this computer names the embedded server, not PostgreSQL, and that
    // server must exist before the holder tests it.
    const QString embedded = DefaultConnectionString(ComputerName());
    QVERIFY(!IsPostgresConnectionString(embedded));
    QVERIFY(EnsureDefaultInstance());
    const ProgramSettings settings = settingsFor(embedded);
    DatabaseHolder holder(settings);
    const ConnectionTestResult result = TestConnection(holder, embedded);
    QCOMPARE(result.message, u"Connection successful."_s);
    // Back and forth between the servers on one holder.
    QCOMPARE(TestConnection(holder, m_server.connectionString()).message, u"Connection successful."_s);
    QCOMPARE(TestConnection(holder, embedded).message, u"Connection successful."_s);
}

void TestPostgresBackend::testConnectionReports_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("messagePart");
    // Over the socket no password is asked; the other rows go over TCP, where one is.
    QTest::newRow("socket, trusted") << m_server.connectionString() << u"Connection successful."_s << QString();
    // The password is in double quotes because its semicolon would otherwise end the value.
    QTest::newRow("password login") << m_server.tcpConnectionString(u"studio"_s, u"\"s3cret;pass\""_s)
                                    << u"Connection successful."_s << QString();
    QTest::newRow("wrong password") << m_server.tcpConnectionString(u"studio"_s, u"wrong-guess"_s)
                                    << u"Error connecting: "_s << u"password authentication failed for user \"studio\""_s;
    QTest::newRow("no such role") << m_server.tcpConnectionString(u"nobody_here"_s, u"x"_s) << u"Error connecting: "_s
                                  << u"nobody_here"_s;
    // Port 1 on the local host is expected to have nothing listening, so the message must name the
    // host.
    QTest::newRow("no server at the port")
        << u"Provider=PostgreSQL;Data Source=127.0.0.1:1;User ID=studio;Password=wrong-guess"_s
        << u"Error connecting: "_s << u"127.0.0.1"_s;
    // The socket string with an initial catalog that no database matches.
    QTest::newRow("missing initial catalog") << m_server.connectionString(u"NoSuchDb"_s) << u"Error connecting: "_s
                                             << u"Database 'NoSuchDb' does not exist."_s;
}

void TestPostgresBackend::testConnectionReports()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, messageStart);
    QFETCH(QString, messagePart);
    const ProgramSettings settings = settingsFor(connectionString);
    DatabaseHolder holder(settings);
    const ConnectionTestResult result = TestConnection(holder, connectionString);
    // The start is matched exactly, the part without regard to case. Both messages are printed
    // when a check fails.
    QVERIFY2(result.message.startsWith(messageStart), qPrintable(result.message));
    QVERIFY2(result.message.contains(messagePart, Qt::CaseInsensitive), qPrintable(result.message));
    // Success must agree with the message saying so, in both directions.
    QCOMPARE(result.succeeded, messageStart == u"Connection successful."_s);
    // A password never reaches the user's eyes.
    QVERIFY(!result.message.contains(u"wrong-guess"_s));
    QVERIFY(!result.message.contains(u"s3cret"_s));
}

void TestPostgresBackend::passwordsQuotedAsSqlServerReadsThem_data()
{
    // Each row's login text is appended after a semicolon to a TCP data source for the test
    // server.
    QTest::addColumn<QString>("login"); // the connection string after Data Source
    QTest::addColumn<QString>("message");
    // Every badly quoted row expects this same message, behind the "Error connecting: " prefix.
    const QString malformed = u"Error connecting: Format of the initialization string is not valid: it must be "
                              "key=value pairs separated by semicolons, each quote closed."_s;
    const QString ok = u"Connection successful."_s;
    // The password of front is: a b\c'd;e
    QTest::newRow("in double quotes") << uR"(User ID=front;Password="a b\c'd;e")"_s << ok;
    QTest::newRow("in apostrophes, one doubled") << uR"(User ID=front;Password='a b\c''d;e')"_s << ok;
    QTest::newRow("quoted, blanks around") << uR"(User ID=front; Password = "a b\c'd;e" ;Initial Catalog=postgres)"_s
                                           << ok;
    // Unquoted, the value ends at the semicolon, and the leftover "e" is a piece with no '='.
    QTest::newRow("unquoted, cut at the semicolon") << uR"(User ID=front;Password=a b\c'd;e)"_s << malformed;
    QTest::newRow("closing quote missing") << uR"(User ID=front;Password="a b\c'd;e)"_s << malformed;
    // The closing quote ends the value at "a b\c'd", and the text after it before the next
    // semicolon is not a pair.
    QTest::newRow("text after the closing quote") << uR"(User ID=front;Password="a b\c'd";e")"_s << malformed;
    // The password of editor is: say "cheese"; it's
    QTest::newRow("double quotes doubled") << uR"(User ID=editor;Password="say ""cheese""; it's")"_s << ok;
    QTest::newRow("double quotes inside apostrophes") << uR"(User ID=editor;Password='say "cheese"; it''s')"_s << ok;
    // The password of owner is: Anna's
    QTest::newRow("apostrophe inside an unquoted value") << uR"(User ID=owner;Password=Anna's)"_s << ok;
    // The apostrophe after "Anna" closes the quoted value, and "s'" follows it.
    QTest::newRow("the quote not doubled") << uR"(User ID=owner;Password='Anna's')"_s << malformed;
}

void TestPostgresBackend::passwordsQuotedAsSqlServerReadsThem()
{
    QFETCH(QString, login);
    QFETCH(QString, message);
    // Over TCP, where the server asks for the password.
    const QString connectionString = u"Provider=PostgreSQL;Data Source=127.0.0.1:"_s
        + QString::number(m_server.port()) + u";"_s + login;
    const ProgramSettings settings = settingsFor(connectionString);
    DatabaseHolder holder(settings);
    const ConnectionTestResult result = TestConnection(holder, connectionString);
    // The whole message is compared, so the format error must read exactly as given.
    QCOMPARE(result.message, message);
    QCOMPARE(result.succeeded, message == u"Connection successful."_s);
}

void TestPostgresBackend::operationFramesSharePooledConnections()
{
    const ProgramSettings settings = settingsFor(m_server.connectionString(), u"PoolDb"_s);
    DatabaseHolder holder(settings);
    // A fresh database with the program's tables, whose Units table starts empty.
    CreateProgramDatabase(holder, u"PoolDb"_s, QString(), 5);
    for (int i = 0; i < 200; ++i)
        OpenQuery(holder, {u"SELECT * FROM Units"_s});
    // The database is written in lower case because PostgreSQL folds unquoted names, so PoolDb is
    // stored as pooldb.
    const auto backends = m_server.runSql(
        u"SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Kalvora' AND datname = 'pooldb'"_s);
    QVERIFY2(backends.ok, qPrintable(backends.errorOutput));
    // 200 operations, one handshake: the connection stays in the pool.
    QCOMPARE(backends.output.trimmed(), u"1"_s);
}

void TestPostgresBackend::identitiesComeFromEachCopysOwnInsert()
{
    TwoCopies copies(m_server, u"IdentityDb"_s);
    PostgresConnection &first = copies.first;
    PostgresConnection &second = copies.second;
    const QString &use = copies.use;
    const QString insert = u"INSERT INTO Customers (Name) VALUES (:Name)"_s;
    // Every insert uses the same name, so only the identities tell the rows apart.
    const Parameters same{Parameter::wideString(u"Name"_s, u"Anna"_s)};
    QList<qint64> firstIds;
    QList<qint64> secondIds;
    // The copies insert in turns, so the table's values run 1 to 10. Each copy must get back its
    // own insert's value (odd for the first, even for the second), not the table's latest.
    for (int i = 0; i < 5; ++i) {
        first.execute(use + insert, same);
        firstIds.append(first.lastIdentity(u"Customers"_s));
        second.execute(use + insert, same);
        // The table name is written in lower case here and still matches.
        secondIds.append(second.lastIdentity(u"customers"_s));
    }
    QCOMPARE(firstIds, (QList<qint64>{1, 3, 5, 7, 9}));
    QCOMPARE(secondIds, (QList<qint64>{2, 4, 6, 8, 10}));
    // A rolled-back insert counts no more.
    second.execute(use + u"BEGIN TRANSACTION"_s, {});
    second.execute(use + insert, same);
    QCOMPARE(second.lastIdentity(u"Customers"_s), 11);
    // The ROLLBACK is sent without the USE line.
    second.execute(u"ROLLBACK TRANSACTION"_s, {});
    QCOMPARE(second.lastIdentity(u"Customers"_s), 10);
}

void TestPostgresBackend::aDroppedPooledConnectionIsReplaced()
{
    const ProgramSettings settings = settingsFor(m_server.connectionString(), u"RestartDb"_s);
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, u"RestartDb"_s, QString(), 5);
    // This query leaves one pooled connection to the database, which the next statement ends.
    OpenQuery(holder, {u"SELECT * FROM Units"_s});
    // The server ends the pooled connection (as a restart would).
    const auto ended = m_server.runSql(
        u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'Kalvora' AND datname = 'restartdb'"_s);
    QVERIFY2(ended.ok, qPrintable(ended.errorOutput));
    // The connection is gone on the server before the program asks again,
    // and it has been idle longer than a pooled connection is trusted
    // unchecked.
    QVERIFY(QTest::qWaitFor(
        [this] {
            const auto left = m_server.runSql(u"SELECT count(*) FROM pg_stat_activity WHERE "
                                              "application_name = 'Kalvora' AND datname = 'restartdb'"_s);
            // Done once no connection of the program to restartdb is left.
            return left.ok && left.output.trimmed() == u"0";
        },
        15000));
    // Six seconds of idling after the connection is gone.
    QTest::qWait(6000);
    // The pooled connection is dead, so this must run on a replacement. The query must return the
    // empty table rather than throw.
    const QueryResult units = OpenQuery(holder, {u"SELECT * FROM Units"_s});
    QCOMPARE(units.rowCount(), 0);
}

void TestPostgresBackend::connectionLostWhileWaitingRunsOnlyReadsAgain_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("read");
    // The read flag picks between OpenQuery, where a row count is expected, and ExecuteStatement,
    // where an error is expected.
    QTest::newRow("a read runs again") << u"SELECT Unit FROM Units"_s << true;
    QTest::newRow("an insert is not repeated") << u"INSERT INTO Units (Unit) VALUES (:Unit)"_s << false;
    QTest::newRow("an update is not repeated") << u"UPDATE Units SET Unit = :Unit"_s << false;
}

// The server ends the connection while the statement waits for a lock that
// another session holds (as a restart or an administrator would), and the
// lock is free soon after: a read is run again on a new connection, a write
// gives the error and is not sent again.
void TestPostgresBackend::connectionLostWhileWaitingRunsOnlyReadsAgain()
{
    QFETCH(QString, statement);
    QFETCH(bool, read);
    // Counts up across the data rows, so each row gets a fresh database: LostDb1, LostDb2, and so
    // on.
    static int databases = 0;
    const QString database = u"LostDb"_s + QString::number(++databases);
    const ProgramSettings settings = settingsFor(m_server.connectionString(), database);
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, database, QString(), 5);
    // The single row 'piece' must be the only one at the end: the read returns it, the insert is
    // not sent twice and the update is not applied.
    ExecuteStatement(holder, {u"INSERT INTO Units (Unit) VALUES (:Unit)"_s},
                     {Parameter::wideString(u"Unit"_s, u"piece"_s)});

    QProcess lockHolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The application name marks the psql session in pg_stat_activity, so it can be found and
    // ended apart from the program's sessions.
    environment.insert(u"PGAPPNAME"_s, u"lock holder"_s);
    lockHolder.setProcessEnvironment(environment);
    // Uses the server's own psql when it is executable there, else /usr/bin/psql.
    QString psql = PostgresTestServer::binDirectory() + u"/psql"_s;
    if (!QFileInfo(psql).isExecutable())
        psql = u"/usr/bin/psql"_s;
    // -X skips psql's startup file and -q quiets it. The database name is in lower case because it
    // was created unquoted.
    lockHolder.start(psql, {u"-X"_s, u"-q"_s, u"-h"_s, m_server.socketDirectory(), u"-p"_s,
                            QString::number(m_server.port()), u"-U"_s, PostgresTestServer::superUser(), u"-d"_s,
                            database.toLower()});
    QVERIFY(lockHolder.waitForStarted());
    // The transaction holds the table lock through a 60-second sleep. Closing the input lets psql
    // end once the script ends or its session is ended.
    lockHolder.write("BEGIN;\nLOCK TABLE units IN ACCESS EXCLUSIVE MODE;\nSELECT pg_sleep(60);\n");
    lockHolder.closeWriteChannel();
    // Waits until the sleep is running, which means the lock is held before the program's
    // statement is sent.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_server
                       .runSql(u"SELECT count(*) FROM pg_stat_activity WHERE application_name = 'lock holder' "
                               "AND query LIKE '%pg_sleep%'"_s)
                       .output
                == u"1";
        },
        10000));

    int ended = 0;
    // Called while the program's statement waits. On the first call that finds a Kalvora session
    // waiting on a lock and ends it (output "t"), it counts that call, then ends the lock holder
    // so the lock is free. The guard keeps later calls from doing anything, so the rerun read is
    // not ended again.
    PostgresWait::setWhileWaiting([&] {
        if (ended > 0)
            return;
        const auto terminated = m_server.runSql(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                                "application_name = 'Kalvora' AND wait_event_type = 'Lock'"_s);
        if (terminated.output != u"t")
            return;
        ++ended;
        m_server.runSql(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                        "application_name = 'lock holder'"_s);
    });
    QString error;
    qsizetype rows = -1;
    try {
        if (read)
            rows = OpenQuery(holder, {statement}).rowCount();
        else
            ExecuteStatement(holder, {statement}, {Parameter::wideString(u"Unit"_s, u"box"_s)});
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    // Cleared before any check, so the hook acts no further.
    PostgresWait::setWhileWaiting({});
    // psql exits because its session was ended.
    QVERIFY(lockHolder.waitForFinished(10000));
    // Exactly one connection was ended by the hook.
    QCOMPARE(ended, 1);
    if (read) {
        QCOMPARE(error, QString());
        QCOMPARE(rows, 1);
    } else {
        QVERIFY2(error.startsWith(u"A transport-level error has occurred when sending the request to the server: "_s),
                 qPrintable(error));
    }
    // The lower-case names match the folded table and database.
    const auto units = m_server.runSql(u"SELECT unit FROM units"_s, database.toLower());
    QCOMPARE(units.output, u"piece"_s);
}

void TestPostgresBackend::unitsOfTwoCopiesDoNotMixTheirWork()
{
    TwoCopies copies(m_server, u"UnitsDb"_s);
    PostgresConnection &first = copies.first;
    PostgresConnection &second = copies.second;
    const QString &use = copies.use;
    // The starting list, which both saves replace.
    first.execute(use + u"INSERT INTO Units (Unit) VALUES ('old')"_s, {});

    // Both copies replace the whole list, as the settings dialog saves it.
    first.execute(use + u"BEGIN TRANSACTION"_s, {});
    // Deletes and inserts run as one text, split by CRLF, inside the open transaction, so the
    // first copy holds locks on the rows it deleted.
    first.execute(use + u"DELETE FROM Units\r\nINSERT INTO Units (Unit) VALUES ('first')"_s, {});
    QString secondError;
    // The second save runs in a thread because its DELETE blocks on the first copy's row locks. It
    // rolls back in the catch so that its connection leaves the failed transaction.
    QThread *secondSave = QThread::create([&] {
        try {
            second.execute(use + u"BEGIN TRANSACTION"_s, {});
            second.execute(use + u"DELETE FROM Units\r\nINSERT INTO Units (Unit) VALUES ('second')"_s, {});
            second.execute(use + u"COMMIT TRANSACTION"_s, {});
        } catch (const DatabaseError &error) {
            secondError = error.message();
            second.execute(use + u"ROLLBACK TRANSACTION"_s, {});
        }
    });
    secondSave->start();
    // The first save commits only once the second one is seen waiting for
    // the first one's rows.
    const auto secondIsWaiting = [this] {
        // Exactly one session of the database waiting on a lock is the blocked second save.
        const auto waiting = m_server.runSql(u"SELECT count(*) FROM pg_stat_activity WHERE datname = 'unitsdb' "
                                              "AND wait_event_type = 'Lock'"_s);
        return waiting.ok && waiting.output.trimmed() == u"1";
    };
    QVERIFY(QTest::qWaitFor(secondIsWaiting, 15000));
    first.execute(use + u"COMMIT TRANSACTION"_s, {});
    // secondError is written by the thread and read only after wait() returns.
    QVERIFY(secondSave->wait(15000));
    delete secondSave;
    // The second copy is told; the list is the first copy's whole list.
    QVERIFY2(secondError.startsWith(u"Snapshot isolation transaction aborted due to update conflict"_s),
             qPrintable(secondError));
    // Only the committed first list remains.
    QCOMPARE(columnValues(first.execute(use + u"SELECT * FROM Units"_s, {}), u"Unit"_s), QList<QVariant>{u"first"_s});
}

void TestPostgresBackend::thousandsOfTablesAreReadOneFrameEach()
{
    // More tables than one transaction of a default server can lock.
    constexpr int Tables = 7000;
    const ProgramSettings settings = settingsFor(m_server.connectionString(), u"ManyTablesDb"_s);
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, u"ManyTablesDb"_s, QString(), 5);
    // One script creates every table in lower case with a single row whose quantity is the table's
    // number.
    QString script;
    for (int order = 1; order <= Tables; ++order)
        script += u"CREATE TABLE orderdetails"_s + QString::number(order) + u" (type varchar(255), quantity integer);\n"_s
            + u"INSERT INTO orderdetails"_s + QString::number(order) + u" VALUES ('1', "_s + QString::number(order)
            + u");\n"_s;
    // Sent straight to the server in the new database, not through the holder.
    const auto created = m_server.runSql(script, u"manytablesdb"_s);
    QVERIFY2(created.ok, qPrintable(created.errorOutput));
    qint64 sum = 0;
    for (int order = 1; order <= Tables; ++order) {
        // Each table is read by its own OpenQuery. The mixed-case name folds to the lower-case
        // table.
        QueryResult lines = OpenQuery(holder, {u"SELECT * FROM OrderDetails"_s + QString::number(order)});
        for (lines.first(); !lines.eof(); lines.next())
            sum += lines.field(u"Quantity"_s).asInteger();
    }
    // Each table adds its own number, so the sum is 1 + 2 + … + 7000 = 7000 · 7001 / 2 =
    // 24,503,500.
    QCOMPARE(sum, qint64(Tables) * (Tables + 1) / 2);
}

KALVORA_TEST_GUILESS_MAIN(TestPostgresBackend)
#include "tst_PostgresBackend.moc"
