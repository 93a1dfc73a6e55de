/*
 * Qt tests of the reference lists (VAT rates, payment modes, units) and the studio details, run
 * against databases on the embedded server. initTestCase creates two databases once. init runs
 * before each test: it empties both databases, seeds rows into m_database only, leaves m_database
 * selected and resets the in-memory lists to the design ones. ReferenceListsStore is checked
 * directly for ordering, refused saves and locale handling. DatabaseSettings is checked for
 * tracking which parts have been read, so that lists never read from a database do not overwrite
 * its rows.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/DatabaseSettings.h"
#include "db/ReferenceListsStore.h"
#include "db/StudioDetailsStore.h"
#include "db/server/ServerInstances.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Needed so ReferenceList can be a QTest data column (addColumn and QFETCH).
Q_DECLARE_METATYPE(ReferenceList)

namespace {

// Design rates written with a period; under a comma locale the settings show them with a comma,
// for example "12,5".
const QStringList designVATs{u"25"_s, u"12.5"_s, u"10"_s, u"7.5"_s, u"5"_s, u"2.5"_s, u"0"_s};
const QStringList designPaymentModes{u"Cash"_s, u"Check"_s, u"Direct Bank Transfer"_s, u"PayPal"_s};
const QStringList designUnits{u"piece"_s, u"kg."_s, u"l."_s};

// The locale of the test, back to English when the test ends.
class LocaleScope {
public:
    // Every QLocale built after this call, including those inside ProgramSettings, uses this
    // locale.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on any exit from the test, including an early return from a failed QVERIFY, so later
    // tests still see US English.
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

// The reference lists and the studio details between the database and the
// settings, on the real embedded server.
class TestReferenceLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void loadGivesPaymentModesAndUnitsSortedAndRatesInStoredOrder();
    void emptyTableKeepsTheListInMemory();
    void failedSaveKeepsThePreviousRows_data();
    void failedSaveKeepsThePreviousRows();
    void commaLocaleRateShowsWithCommaAndIsStoredAsNumber();
    void addRefusals_data();
    void addRefusals();

    void unreadListsAreReadBeforeTheyAreSaved();
    void listThatCannotBeReadIsNotSaved();
    void newDatabaseReceivesTheListsInMemory();
    void clearAllEmptiesTableAndListAndReloadKeepsThemEmpty();
    void reloadReportsTheFirstFailureAndReadsTheRest();

private:
    QStringList storedUnits();

    // Shared by every test. Tests change its database name and lists, so init resets both.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Created in initTestCase, only after the data folder is set.
    std::unique_ptr<DatabaseHolder> m_holder;
    const QString m_database = u"ListsDb"_s;
    const QString m_emptyDatabase = u"EmptyListsDb"_s;
};

void TestReferenceLists::initTestCase()
{
    // A period decimal separator, which the rate strings in these tests assume.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, m_database, m_settings.dataFolder() + m_database + u".mdf"_s, 5);
    CreateProgramDatabase(*m_holder, m_emptyDatabase, m_settings.dataFolder() + m_emptyDatabase + u".mdf"_s, 5);
}

void TestReferenceLists::init()
{
    const ReferenceListsStore store(*m_holder);
    // m_database comes last, so it stays selected after the loop and receives the seed rows below.
    // m_emptyDatabase keeps empty tables.
    for (const QString &name : {m_emptyDatabase, m_database}) {
        m_settings.setDatabaseName(name);
        for (ReferenceList list : {ReferenceList::VATs, ReferenceList::PaymentModes, ReferenceList::Units})
            store.clear(list);
        ExecuteStatement(*m_holder, {u"DELETE FROM PhotoStudioDetails"_s});
    }
    // Rates are seeded unsorted on purpose: load returns them in stored order (20, 5, 27), while
    // payment modes and units come back sorted.
    store.save(ReferenceList::VATs, {u"20"_s, u"5"_s, u"27"_s});
    store.save(ReferenceList::PaymentModes, {u"PayPal"_s, u"Cash"_s, u"Card"_s});
    store.save(ReferenceList::Units, {u"piece"_s, u"box"_s});
    // Tests change these lists in memory, so each test starts again from the design lists.
    m_settings.setVatList(designVATs);
    m_settings.setPaymentModes(designPaymentModes);
    m_settings.setUnits(designUnits);
}

QStringList TestReferenceLists::storedUnits()
{
    return ReferenceListsStore(*m_holder).load(ReferenceList::Units);
}

void TestReferenceLists::loadGivesPaymentModesAndUnitsSortedAndRatesInStoredOrder()
{
    const ReferenceListsStore store(*m_holder);
    QCOMPARE(store.load(ReferenceList::VATs), (QStringList{u"20"_s, u"5"_s, u"27"_s}));
    QCOMPARE(store.load(ReferenceList::PaymentModes), (QStringList{u"Card"_s, u"Cash"_s, u"PayPal"_s}));
    QCOMPARE(store.load(ReferenceList::Units), (QStringList{u"box"_s, u"piece"_s}));
    // The loads must leave the holder idle afterwards.
    QVERIFY(m_holder->isIdle());
}

// A new database shows the design items, and they are what the next
// confirmation stores.
void TestReferenceLists::emptyTableKeepsTheListInMemory()
{
    // Reading zero rows keeps the design units in memory, yet the part still counts as read. That
    // is why saveList at 117 stores them, and they load back sorted as kg., l., piece.
    m_settings.setDatabaseName(m_emptyDatabase);
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    databaseSettings.loadEachIgnoringErrors();
    QCOMPARE(m_settings.units(), designUnits);
    QVERIFY(databaseSettings.isRead(DatabaseSettings::Part::Units));
    databaseSettings.saveList(ReferenceList::Units);
    QCOMPARE(storedUnits(), (QStringList{u"kg."_s, u"l."_s, u"piece"_s}));
}

void TestReferenceLists::failedSaveKeepsThePreviousRows_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("stored");
    const QStringList vats{u"20"_s, u"5"_s, u"27"_s};
    // Every row expects the whole save to fail and the seeded rows to remain, so the valid first
    // entry ("10", "kg.") is not stored either.
    QTest::newRow("rate not a number") << ReferenceList::VATs << QStringList{u"10"_s, u"abc"_s} << vats;
    // 5 and 5.0 are the same number, so they count as duplicates.
    QTest::newRow("two rates of one value") << ReferenceList::VATs << QStringList{u"5"_s, u"5.0"_s} << vats;
    QTest::newRow("payment modes differing in case")
        << ReferenceList::PaymentModes << QStringList{u"Cash"_s, u"cash"_s}
        << QStringList{u"Card"_s, u"Cash"_s, u"PayPal"_s};
    // A unit of 256 characters.
    QTest::newRow("unit too long") << ReferenceList::Units << QStringList{u"kg."_s, QString(256, u'x')}
                                   << QStringList{u"box"_s, u"piece"_s};
}

void TestReferenceLists::failedSaveKeepsThePreviousRows()
{
    QFETCH(ReferenceList, list);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, stored);
    const ReferenceListsStore store(*m_holder);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, store.save(list, entries));
    QCOMPARE(store.load(list), stored);
    QVERIFY(m_holder->isIdle());
    // Checks the error text for units, independent of the data row.
    QCOMPARE(ReferenceListSaveErrorText(ReferenceList::Units), u"Error saving units values."_s);
}

void TestReferenceLists::commaLocaleRateShowsWithCommaAndIsStoredAsNumber()
{
    const LocaleScope hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Built after the locale change, so the design rate 12.5 appears as "12,5".
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    QVERIFY(settings.vatList().contains(u"12,5"_s)); // the design rates in the user's format
    settings.setDataFolder(m_settings.dataFolder());
    settings.setDatabaseName(m_database);
    // A holder built on the Hungarian settings, so the store reads and writes through them rather
    // than through m_settings.
    DatabaseHolder holder(settings);
    const ReferenceListsStore store(holder);
    store.save(ReferenceList::VATs, {u"12,5"_s, u"25"_s, u"0,125"_s});

    // Reads the raw column: "12,5" and "0,125" are stored as the numbers 12.5 and 0.125, in the
    // order given.
    QueryResult stored = OpenQuery(holder, {u"SELECT * FROM VATs"_s});
    QList<double> values;
    for (stored.first(); !stored.eof(); stored.next())
        values.append(stored.field(u"VAT"_s).asFloat());
    QCOMPARE(values, (QList<double>{12.5, 25, 0.125}));
    QCOMPARE(store.load(ReferenceList::VATs), (QStringList{u"12,5"_s, u"25"_s, u"0,125"_s}));
    // A period is no decimal separator here.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, store.save(ReferenceList::VATs, {u"12.5"_s}));
}

void TestReferenceLists::addRefusals_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("payment mode in other case")
        << ReferenceList::PaymentModes << designPaymentModes << u"cash"_s
        << u"Payment mode \"cash\" is already in the list."_s;
    QTest::newRow("unit with blanks around it") << ReferenceList::Units << designUnits << u" KG. "_s
                                                << u"Unit \"KG.\" is already in the list."_s;
    QTest::newRow("empty unit") << ReferenceList::Units << designUnits << u"  "_s << u"Please enter a unit to add."_s;
    QTest::newRow("rate of a listed value") << ReferenceList::VATs << designVATs << u"5.0"_s
                                            << u"VAT value \"5.0\" is already in the list."_s;
    // 7.1249 rounded to three decimals is 7.125, so it is refused as already listed.
    QTest::newRow("rate equal in three decimals") << ReferenceList::VATs << QStringList{u"7.125"_s} << u"7.1249"_s
                                                  << u"VAT value \"7.1249\" is already in the list."_s;
    QTest::newRow("rate not a number") << ReferenceList::VATs << designVATs << u"abc"_s
                                       << u"VAT value \"abc\" is not a number. Please enter a rate such as \"12.5\"."_s;
    // Under the English locale the comma is not a decimal separator.
    QTest::newRow("rate with a comma") << ReferenceList::VATs << designVATs << u"5,5"_s
                                       << u"VAT value \"5,5\" is not a number. Please enter a rate such as \"12.5\"."_s;
    // A value too large to store gets the same not-a-number refusal.
    QTest::newRow("rate too large to store") << ReferenceList::VATs << designVATs << u"100000"_s
                                             << u"VAT value \"100000\" is not a number. Please enter a rate such as "
                                                u"\"12.5\"."_s;
    // An empty refusal means the candidate is accepted. At 202, value_or turns nullopt into an
    // empty string.
    QTest::newRow("new rate") << ReferenceList::VATs << designVATs << u"27"_s << QString();
    QTest::newRow("new payment mode") << ReferenceList::PaymentModes << designPaymentModes << u"Card"_s << QString();
}

void TestReferenceLists::addRefusals()
{
    QFETCH(ReferenceList, list);
    QFETCH(QStringList, entries);
    QFETCH(QString, candidate);
    QFETCH(QString, refusal);
    QCOMPARE(ReferenceListAddRefusal(list, entries, candidate).value_or(QString()), refusal);
}

// The program started while the database could not be reached: the lists
// and details in memory are the design ones and must never replace the
// stored rows.
void TestReferenceLists::unreadListsAreReadBeforeTheyAreSaved()
{
    StudioDetails stored;
    stored.Name = u"Studio Lumen"_s;
    stored.InvoiceNumberPrefix = u"LUM-"_s;
    // m_settings still points at m_database from init, so these details go there.
    StudioDetailsStore(*m_holder).saveDetails(stored);

    // A database that does not exist: every part fails to load and none is marked read.
    m_settings.setDatabaseName(u"NotThereYet"_s);
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    databaseSettings.loadEachIgnoringErrors();
    for (DatabaseSettings::Part part : DatabaseSettings::Parts)
        QVERIFY(!databaseSettings.isRead(part));

    m_settings.setDatabaseName(m_database); // the database is there now
    // Emptied in memory, so the details checked at 231 can only have come from the database.
    m_settings.setStudioDetails({});
    // The parts are unread, so the stored rows are read first and kept. The database keeps 20, 5,
    // 27 rather than the design rates, and the settings take the stored units (228).
    databaseSettings.saveList(ReferenceList::VATs);
    databaseSettings.saveList(ReferenceList::Units);
    databaseSettings.saveStudioDetails();
    QCOMPARE(ReferenceListsStore(*m_holder).load(ReferenceList::VATs), (QStringList{u"20"_s, u"5"_s, u"27"_s}));
    QCOMPARE(storedUnits(), (QStringList{u"box"_s, u"piece"_s}));
    QCOMPARE(m_settings.units(), (QStringList{u"box"_s, u"piece"_s}));
    const std::optional<StudioDetails> details = StudioDetailsStore(*m_holder).loadDetails();
    QVERIFY(details);
    QCOMPARE(details->Name, u"Studio Lumen"_s);
    QCOMPARE(details->InvoiceNumberPrefix, u"LUM-"_s);
}

void TestReferenceLists::listThatCannotBeReadIsNotSaved()
{
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    databaseSettings.loadEachIgnoringErrors();
    // Read state follows the selected database. It is false for the missing one and true again at
    // 244 without another load.
    m_settings.setDatabaseName(u"NotThereYet"_s);
    QVERIFY(!databaseSettings.isRead(DatabaseSettings::Part::PaymentModes));
    // The unread list cannot be read from the missing database, so the save throws instead of
    // writing.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, databaseSettings.saveList(ReferenceList::PaymentModes));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, databaseSettings.saveStudioDetails());
    m_settings.setDatabaseName(m_database);
    QVERIFY(databaseSettings.isRead(DatabaseSettings::Part::PaymentModes));
}

// What the creation dialog's "use this database" does: the lists the
// settings show go into the new database's empty tables.
void TestReferenceLists::newDatabaseReceivesTheListsInMemory()
{
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    databaseSettings.loadEachIgnoringErrors();
    // The loaded units become box, piece, roll.
    m_settings.setUnits(m_settings.units() + QStringList{u"roll"_s});
    m_settings.setDatabaseName(m_emptyDatabase);
    // m_emptyDatabase has no unit rows, so the list in memory, including "roll", is what gets
    // stored.
    databaseSettings.saveList(ReferenceList::Units);
    QCOMPARE(storedUnits(), (QStringList{u"box"_s, u"piece"_s, u"roll"_s}));
}

void TestReferenceLists::clearAllEmptiesTableAndListAndReloadKeepsThemEmpty()
{
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    databaseSettings.loadEachIgnoringErrors();
    // Empties both the table and the list in memory.
    databaseSettings.clearList(ReferenceList::Units);
    QVERIFY(storedUnits().isEmpty());
    QVERIFY(m_settings.units().isEmpty());

    // Cancelling the dialog reads again: the table has no rows, the list
    // stays as it is.
    QCOMPARE(databaseSettings.reloadAll(), std::nullopt);
    QVERIFY(m_settings.units().isEmpty());

    // The next start shows the design units again.
    ProgramSettings nextStart(ProgramSettings::Environment{ComputerName(), QString()});
    nextStart.setDatabaseName(m_database);
    DatabaseHolder holder(nextStart);
    DatabaseSettings(nextStart, holder).loadEachIgnoringErrors();
    QCOMPARE(nextStart.units(), designUnits);
}

void TestReferenceLists::reloadReportsTheFirstFailureAndReadsTheRest()
{
    DatabaseSettings databaseSettings(m_settings, *m_holder);
    m_settings.setDatabaseName(u"NotThereYet"_s);
    // Returns the text of the first failure; the check below only looks at its start, the server's
    // "does not exist" message.
    const std::optional<QString> error = databaseSettings.reloadAll();
    QVERIFY(error);
    QVERIFY2(error->startsWith(u"Database 'NotThereYet' does not exist."_s), qPrintable(*error));

    m_settings.setDatabaseName(m_database);
    // Once the database exists, the same object reloads every part, and each part reports as read.
    QCOMPARE(databaseSettings.reloadAll(), std::nullopt);
    QCOMPARE(m_settings.paymentModes(), (QStringList{u"Card"_s, u"Cash"_s, u"PayPal"_s}));
    for (DatabaseSettings::Part part : DatabaseSettings::Parts)
        QVERIFY(databaseSettings.isRead(part));
}

KALVORA_TEST_GUILESS_MAIN(TestReferenceLists)
#include "tst_ReferenceLists.moc"
