#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

// Creating the program's database on the real embedded server: all of it,
// or nothing at all.
class TestDatabaseCreation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void createsTheWholeDatabase();
    void failureHalfWayLeavesNothing_data();
    void failureHalfWayLeavesNothing();
    void existingNameIsRefusedAndKept();

private:
    QString fileFor(const QString &name) const { return m_settings.dataFolder() + name + u".mdf"_s; }
    bool databaseExists(const QString &name);
    QueryResult read(const QString &database, const QString &table);

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestDatabaseCreation::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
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

void TestDatabaseCreation::createsTheWholeDatabase()
{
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

KALVORA_TEST_GUILESS_MAIN(TestDatabaseCreation)
#include "tst_DatabaseCreation.moc"
