/*
 * Tests UnitOfWork against a database created once per run, where each test starts with the three
 * units that init writes through replaceUnits, itself a unit of work. units reads the table back
 * in ID order through the shared holder. The tests check that a commit keeps rows, and that a
 * failure or a unit destroyed without commit leaves the earlier rows. A second holder must see
 * rows only after commit.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// One statement given as two lines; :UnitDescription is bound by unitValue.
const QStringList insertUnit{u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s};

Parameters unitValue(const QString &unit)
{
    return {Parameter::wideString(u"UnitDescription"_s, unit)};
}

} // namespace

// Units of work on the real embedded server: a write that must not
// half-happen leaves the previous rows when any of its statements fails.
class TestUnitOfWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void committedWorkStays();
    void failedListSaveKeepsThePreviousRows_data();
    void failedListSaveKeepsThePreviousRows();
    void unitLeftWithoutCommitIsRolledBack();
    void commitWithoutBeginIsAnError();
    void otherHolderSeesOnlyCommittedRows();

private:
    QStringList units();
    void replaceUnits(const QStringList &list);

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestUnitOfWork::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"UnitsDb"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"UnitsDb"_s, m_settings.dataFolder() + u"UnitsDb.mdf"_s, 5);
}

void TestUnitOfWork::init()
{
    replaceUnits({u"piece"_s, u"kg."_s, u"l."_s});
}

QStringList TestUnitOfWork::units()
{
    QStringList list;
    QueryResult result = OpenQuery(*m_holder, {u"SELECT * FROM Units ORDER BY ID"_s});
    for (result.first(); !result.eof(); result.next())
        list.append(result.field(u"Unit"_s).asText());
    return list;
}

// A list saved as a whole, the way the reference lists are saved.
void TestUnitOfWork::replaceUnits(const QStringList &list)
{
    // The delete and every insert share this unit; if any execute throws, commit is skipped and
    // the unit is destroyed uncommitted, which unitLeftWithoutCommitIsRolledBack shows undoes the
    // delete.
    UnitOfWork unit(*m_holder);
    unit.execute({u"DELETE FROM Units"_s});
    for (const QString &entry : list)
        unit.execute(insertUnit, unitValue(entry));
    unit.commit();
}

void TestUnitOfWork::committedWorkStays()
{
    replaceUnits({u"box"_s, u"roll"_s});
    QCOMPARE(units(), (QStringList{u"box"_s, u"roll"_s}));
    QVERIFY(m_holder->isIdle());
}

void TestUnitOfWork::failedListSaveKeepsThePreviousRows_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("error");
    // "box" and "BOX" clash on the unique key, so the server compares units ignoring case.
    QTest::newRow("duplicate unit") << QStringList{u"box"_s, u"BOX"_s}
                                    << u"Violation of UNIQUE KEY constraint"_s;
    QTest::newRow("too long") << QStringList{u"box"_s, QString(256, u'x')}
                              << u"String or binary data would be truncated."_s;
}

void TestUnitOfWork::failedListSaveKeepsThePreviousRows()
{
    QFETCH(QStringList, list);
    QFETCH(QString, error);
    try {
        replaceUnits(list);
        QFAIL("the save passed");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QCOMPARE(units(), (QStringList{u"piece"_s, u"kg."_s, u"l."_s}));
    QVERIFY(m_holder->isIdle());
}

void TestUnitOfWork::unitLeftWithoutCommitIsRolledBack()
{
    {
        UnitOfWork unit(*m_holder);
        unit.execute({u"DELETE FROM Units"_s});
        // Inside the unit the delete is already visible; once the block ends without commit, the
        // three rows are back.
        QCOMPARE(unit.open({u"SELECT * FROM Units"_s}).rowCount(), 0);
    }
    QCOMPARE(units().size(), 3);
}

void TestUnitOfWork::commitWithoutBeginIsAnError()
{
    try {
        // Sent as a plain statement outside any unit, so the server rejects it; the holder must
        // still be idle after the error.
        ExecuteStatement(*m_holder, {u"COMMIT TRANSACTION"_s});
        QFAIL("a commit without a unit passed");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s);
    }
    QVERIFY(m_holder->isIdle());
}

void TestUnitOfWork::otherHolderSeesOnlyCommittedRows()
{
    DatabaseHolder other(m_settings);
    UnitOfWork unit(*m_holder);
    unit.execute(insertUnit, unitValue(u"crate"_s));
    // The other holder's query returns 3 while the insert is uncommitted and 4 after commit.
    QCOMPARE(OpenQuery(other, {u"SELECT * FROM Units"_s}).rowCount(), 3);
    unit.commit();
    QCOMPARE(OpenQuery(other, {u"SELECT * FROM Units"_s}).rowCount(), 4);
}

KALVORA_TEST_GUILESS_MAIN(TestUnitOfWork)
#include "tst_UnitOfWork.moc"
