#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

// Creating the program's database on the real embedded server (or, built
// with KALVORA_TEST_ON_POSTGRES, on a throw-away PostgreSQL server): all of
// it, or nothing at all.
class TestDatabaseCreation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void createsTheWholeDatabase();
    void failureHalfWayLeavesNothing_data();
    void failureHalfWayLeavesNothing();
    void existingNameIsRefusedAndKept();
    void symbolicLinkAsFileNameIsRefused_data();
    void symbolicLinkAsFileNameIsRefused();
    void creationKilledAtAnyMomentLeavesNothingOrAWholeDatabase();

private:
    QString fileFor(const QString &name) const { return m_settings.dataFolder() + name + u".mdf"_s; }
    bool databaseExists(const QString &name);
    QueryResult read(const QString &database, const QString &table);
    void verifyWhole(const QString &name);
    void drop(const QString &name);
    bool hasProgramTables(const QString &name);
    bool leftWithoutTables(const QString &name);

    ServerUnderTest m_server;
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestDatabaseCreation::initTestCase()
{
    QString error;
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
    if (TestingOnPostgres)
        m_settings.setConnectionString(ConnectionStringOf(m_server));
    m_settings.setDataFolder(QDir::homePath() + u"/Creation Data/"_s); // made on the way
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
}

bool TestDatabaseCreation::databaseExists(const QString &name)
{
    try {
        DatabaseFrame frame(*m_holder, u"master"_s);
        frame.execute({u"USE "_s + name + u";"_s});
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

QueryResult TestDatabaseCreation::read(const QString &database, const QString &table)
{
    DatabaseFrame frame(*m_holder, database);
    return frame.open({u"SELECT * FROM "_s + table});
}

// Every table of the program's database, with its default rows.
void TestDatabaseCreation::verifyWhole(const QString &name)
{
    QueryResult details = read(name, u"DatabaseDetails"_s);
    QCOMPARE(details.rowCount(), 1);
    QCOMPARE(details.field(u"Value"_s).asText(), u"3"_s);
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
    for (const auto &table : SchemaStatements::furtherTables())
        read(name, table.table); // throws when the table is missing
}

void TestDatabaseCreation::drop(const QString &name)
{
    DatabaseFrame frame(*m_holder, u"master"_s);
    frame.executeWithoutUse({u"DROP DATABASE \""_s + name + u"\""_s});
}

bool TestDatabaseCreation::hasProgramTables(const QString &name)
{
    try {
        read(name, u"DatabaseDetails"_s);
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

// Whether the database is there without any table, as a creation cut off
// after CREATE DATABASE leaves it. Read from the server's own catalogue and
// files, not through the program's client (the embedded server's next
// connection clears such a database).
bool TestDatabaseCreation::leftWithoutTables(const QString &name)
{
#ifdef KALVORA_TEST_ON_POSTGRES
    const auto database = m_server.runSql(u"SELECT count(*) FROM pg_database WHERE datname = '"_s + name.toLower() + u"';"_s);
    if (database.output.trimmed() != u"1")
        return false;
    const auto tables = m_server.runSql(u"SELECT count(*) FROM pg_tables WHERE schemaname = 'public';"_s, name.toLower());
    return tables.ok && tables.output.trimmed() == u"0";
#else
    const auto count = [](const QString &file, const QByteArray &sql, const QString &value) {
        sqlite3 *handle = nullptr;
        sqlite3_stmt *statement = nullptr;
        int found = -1;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray text = value.toUtf8();
            if (!value.isEmpty())
                sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                found = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close_v2(handle);
        return found;
    };
    const QString catalogue = ServerInstances::catalogueFile(QString::fromLatin1(ServerInstances::DefaultInstance));
    return count(catalogue, "SELECT count(*) FROM Databases WHERE Name COLLATE BINARY = ?1", name) == 1
        && count(fileFor(name), "SELECT count(*) FROM sqlite_schema", {}) == 0;
#endif
}

void TestDatabaseCreation::createsTheWholeDatabase()
{
    SKIP_ON_POSTGRES();
    CreateProgramDatabase(*m_holder, u"Whole"_s, fileFor(u"Whole"_s), 5);
    QVERIFY(m_holder->isIdle());
    QFile created(fileFor(u"Whole"_s));
    QVERIFY(created.open(QIODevice::ReadOnly));
    QCOMPARE(created.read(16), QByteArray("SQLite format 3\0", 16));

    QueryResult details = read(u"Whole"_s, u"DatabaseDetails"_s);
    QCOMPARE(details.rowCount(), 1);
    QCOMPARE(details.field(u"Name"_s).asText(), u"Version"_s);
    QCOMPARE(details.field(u"Value"_s).asText(), u"3"_s);
    QStringList categories;
    QueryResult rows = read(u"Whole"_s, u"ContentCategories"_s);
    for (rows.first(); !rows.eof(); rows.next())
        categories.append(rows.field(u"Category"_s).asText());
    QCOMPARE(categories, SchemaStatements::defaultCategories());
    for (const auto &table : SchemaStatements::furtherTables()) {
        if (table.table != u"ContentCategories")
            QCOMPARE(read(u"Whole"_s, table.table).rowCount(), 0);
    }
    QCOMPARE(read(u"Whole"_s, u"Customers"_s).fieldNames().size(), 21);
}

void TestDatabaseCreation::failureHalfWayLeavesNothing_data()
{
    // The same on PostgreSQL: the creation dialog's tests there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("failingAt");
    QTest::addColumn<QString>("error");
    QTest::newRow("after the first tables") << u"HalfMade"_s << 6 << u"There is already an object named 'Customers' in the database."_s;
    QTest::newRow("after the categories") << u"AlmostMade"_s << -1 << u"There is already an object named 'Customers' in the database."_s;
    // The name is quoted where the database is made but not on the USE line.
    QTest::newRow("name with a blank") << u"My Studio"_s << 0 << u"Incorrect syntax near 'Studio'."_s;
}

void TestDatabaseCreation::failureHalfWayLeavesNothing()
{
    SKIP_ON_POSTGRES();
    QFETCH(QString, name);
    QFETCH(int, failingAt);
    QFETCH(QString, error);
    QList<CreationStatement> statements = ProgramDatabaseStatements();
    const CreationStatement failing{SchemaStatements::createTable(SchemaStatements::furtherTables().first()), {}};
    statements.insert(failingAt < 0 ? statements.size() : failingAt, failing);
    try {
        CreateProgramDatabase(*m_holder, name, fileFor(name), 5, statements);
        QFAIL("the creation passed");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), error);
    }
    QVERIFY(!QFile::exists(fileFor(name)));
    QVERIFY(!QFile::exists(fileFor(name) + u"-wal"_s));
    QVERIFY(!databaseExists(u"\""_s + name + u"\""_s));
    QVERIFY(m_holder->isIdle());
    if (name.contains(u' '))
        return;
    // Nothing stands in the way of creating it again.
    CreateProgramDatabase(*m_holder, name, fileFor(name), 5);
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
}

void TestDatabaseCreation::existingNameIsRefusedAndKept()
{
    CreateProgramDatabase(*m_holder, u"Kept"_s, fileFor(u"Kept"_s), 5);
    {
        DatabaseFrame frame(*m_holder, u"Kept"_s);
        frame.execute({u"INSERT INTO Units (Unit) VALUES (:U)"_s}, {Parameter::wideString(u"U"_s, u"box"_s)});
    }
    try {
        CreateProgramDatabase(*m_holder, u"Kept"_s, fileFor(u"Other"_s), 5);
        QFAIL("an existing name was created again");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), u"Database 'Kept' already exists. Choose a different database name."_s);
    }
    QVERIFY(!QFile::exists(fileFor(u"Other"_s)));
    QCOMPARE(read(u"Kept"_s, u"Units"_s).rowCount(), 1);
    QCOMPARE(read(u"Kept"_s, u"ContentCategories"_s).rowCount(), 14);
}

// A file name that is a symbolic link is a name in use, whether the link
// leads to a file or nowhere: nothing is made at the link's target, the link
// and its target stay as they were, and no database is registered.
void TestDatabaseCreation::symbolicLinkAsFileNameIsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("targetContent"); // empty: no file at the target
    const QString folder = QDir::homePath() + u"/Link Targets/"_s;
    QTest::newRow("dangling, target folder there") << folder + u"made-here.mdf"_s << QByteArray();
    QTest::newRow("dangling, target folder missing") << folder + u"missing/made-here.mdf"_s << QByteArray();
    QTest::newRow("to an existing file") << folder + u"letter.txt"_s << QByteArray("Dear customer,\n");
}

void TestDatabaseCreation::symbolicLinkAsFileNameIsRefused()
{
    SKIP_ON_POSTGRES();
    QFETCH(QString, target);
    QFETCH(QByteArray, targetContent);
    QVERIFY(QDir().mkpath(QDir::homePath() + u"/Link Targets"_s));
    QVERIFY(QDir().mkpath(m_settings.dataFolder()));
    QFile::remove(target);
    if (!targetContent.isEmpty()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(targetContent);
    }
    const QString name = u"Linked"_s;
    const QString link = fileFor(name);
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));

    try {
        CreateProgramDatabase(*m_holder, name, link, 5);
        QFAIL("a database was made through a symbolic link");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), u"Cannot create file '"_s + link
                                  + u"' because it already exists. Change the file path or the file name, and retry "
                                    "the operation. CREATE DATABASE failed. Some file names listed could not be "
                                    "created. Check related errors."_s);
    }
    QVERIFY(!databaseExists(name));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    if (targetContent.isEmpty()) {
        QVERIFY(!QFileInfo(target).exists());
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), targetContent);
    }
    // With the link gone the same name and file can be created.
    QVERIFY(QFile::remove(link));
    CreateProgramDatabase(*m_holder, name, link, 5);
    QVERIFY(!QFileInfo(link).isSymLink());
    verifyWhole(name);
    drop(name);
}

// A child process creates the program's database and is killed at moments
// spread over the creation's duration. After each kill, seen through the
// program's client: either a whole database, or none (on the embedded server
// no entry and no file of it either), and then creating it again works.
void TestDatabaseCreation::creationKilledAtAnyMomentLeavesNothingOrAWholeDatabase()
{
    const QString child = QCoreApplication::applicationDirPath() + u"/program_creation_child"_s;
    QVERIFY2(QFile::exists(child), qPrintable(child));
    const QString name = u"KalvoraDatabase"_s;
    const QString file = fileFor(name);
    const auto startChild = [&](QProcess &process) {
        QStringList arguments{name, file};
        if (TestingOnPostgres)
            arguments.append(m_settings.connectionString());
        process.start(child, arguments);
        QByteArray seen;
        while (!seen.contains('S') && process.waitForReadyRead(10000))
            seen += process.peek(process.bytesAvailable());
        return seen.contains('S');
    };

    // How long a whole creation takes here.
    qint64 longest = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        QVERIFY(startChild(process));
        QVERIFY(process.waitForFinished(30000));
        const QByteArray marks = process.readAllStandardOutput();
        QVERIFY2(marks.startsWith("SE"), marks.constData());
        longest = std::max(longest, marks.mid(2).trimmed().toLongLong());
        QCOMPARE(process.exitCode(), 0);
        verifyWhole(name);
        drop(name);
    }

    constexpr int kills = 24;
    int nothing = 0;
    int whole = 0;
    int cutAfterRegistration = 0;
    int landedAfterEnd = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess process;
        QVERIFY(startChild(process));
        // Spread over the creation: slot `kill` of `kills`, a random moment in it.
        const qint64 slot = longest / kills;
        QThread::usleep(quint64(slot * kill + QRandomGenerator::global()->bounded(std::max<qint64>(slot, 1))));
        process.kill();
        QVERIFY(process.waitForFinished());
        const QByteArray marks = process.readAllStandardOutput();
        // A child that ended on its own must have succeeded.
        QVERIFY2(process.exitStatus() == QProcess::CrashExit || process.exitCode() == 0,
                 process.readAllStandardError().constData());
        landedAfterEnd += marks.contains('E') ? 1 : 0;
        if (leftWithoutTables(name))
            ++cutAfterRegistration;

        try {
            if (hasProgramTables(name)) {
                ++whole;
                verifyWhole(name);
            } else {
                ++nothing;
                if (!TestingOnPostgres) {
                    QVERIFY2(!databaseExists(name), "a database without tables is left");
                    QVERIFY2(!QFileInfo(file).exists() && !QFileInfo(file).isSymLink(),
                             "a file is left that no database owns");
                    QCOMPARE(QDir(m_settings.dataFolder()).entryList({name + u".mdf*"_s}, QDir::Files | QDir::System),
                             QStringList());
                }
                CreateProgramDatabase(*m_holder, name, file, 5);
                verifyWhole(name);
            }
            drop(name);
        } catch (const DatabaseError &e) {
            QFAIL(qPrintable(u"kill "_s + QString::number(kill) + u" after \""_s + QString::fromLatin1(marks)
                             + u"\": "_s + e.message()));
        }
    }
    qInfo("%d kills over %lld us: %d left no whole database (%d of them one without tables), "
          "%d a whole database (%d after the creation had ended)",
          kills, longest, nothing, cutAfterRegistration, whole, landedAfterEnd);
    QCOMPARE(nothing + whole, kills);
    // The moment that matters was hit: the database made, its tables not yet there.
    QVERIFY(cutAfterRegistration > 0);
}

KALVORA_TEST_GUILESS_MAIN(TestDatabaseCreation)
#include "tst_DatabaseCreation.moc"
