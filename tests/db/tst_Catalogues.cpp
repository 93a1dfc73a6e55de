/*
 * Tests ItemTypeCatalogue, ExpenditureItemCatalogue and the free functions MoveUpOrder,
 * MoveDownOrder and CheckCatalogueEntry without widgets, against a CatalogueDb created once on the
 * embedded server. initTestCase sets US English and creates the database; init restores its name
 * and empties both tables. A catalogue keeps its rows in memory as texts, and ListAddItem refuses
 * an ID already listed. save writes the rows with ItemNo by list position and ReloadItems reads
 * them back; a failed save leaves the table as it was, and a failed reload keeps the rows in
 * memory. storedItems reads the table directly as ItemNo:ItemID.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CatalogueList.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ExpenditureItemCatalogue.h"
#include "db/ItemTypeCatalogue.h"
#include "db/server/ServerInstances.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Registers the types carried by the data-driven rows, so that QTest::addColumn and QFETCH accept
// them.
Q_DECLARE_METATYPE(CatalogueEntryProblem)
Q_DECLARE_METATYPE(CatalogueEntryTexts)
Q_DECLARE_METATYPE(ItemTypeRow)
Q_DECLARE_METATYPE(std::optional<std::vector<int>>)

namespace {

// The locale of the test, back to English when the test ends.
class LocaleScope {
public:
    // Sets the default locale for as long as the scope lives. The destructor restores US English,
    // the locale initTestCase sets, even when a failing QCOMPARE returns early.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// The ItemID texts of the rows in order, so that a whole catalogue order can be checked in one
// QCOMPARE.
QStringList ids(const QList<ItemTypeRow> &rows)
{
    QStringList result;
    for (const ItemTypeRow &row : rows)
        result.append(row.ItemID);
    return result;
}

} // namespace

// The two catalogues in memory and their tables, on the real embedded
// server.
class TestCatalogues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void rowMoves_data();
    void rowMoves();
    void entryChecks_data();
    void entryChecks();

    void itemsRoundTripInCatalogueOrder();
    void movingRowsTwoAndThreeUpRenumbersThemOnSave();
    void listAddItemRefusesAListedId();
    void presetTwiceAddsTheItemsOnce();
    void failedSaveKeepsThePreviousRows_data();
    void failedSaveKeepsThePreviousRows();
    void savingAnEmptyListEmptiesTheTable();
    void readersFindItemsById();
    void commaLocalePricesShowWithCommaAndAreStoredAsNumbers();
    void reloadWithoutDatabaseKeepsTheRows();

    void expenditureItemsRoundTripAndPreset();
    void expenditureItemsFailedSaveKeepsThePreviousRows();

private:
    QStringList storedItems(const QString &table);

    // Some tests change the database name to make calls fail; init sets it back.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestCatalogues::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"CatalogueDb"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"CatalogueDb"_s, m_settings.dataFolder() + u"CatalogueDb.mdf"_s, 5);
}

void TestCatalogues::init()
{
    m_settings.setDatabaseName(u"CatalogueDb"_s);
    ExecuteStatement(*m_holder, {u"DELETE FROM Items"_s});
    ExecuteStatement(*m_holder, {u"DELETE FROM ExpenditureItems"_s});
}

// "ItemNo:ItemID" of every row, by ItemNo.
QStringList TestCatalogues::storedItems(const QString &table)
{
    QueryResult result = OpenQuery(*m_holder, {u"SELECT * FROM "_s + table + u" ORDER BY ItemNo"_s});
    QStringList stored;
    for (result.first(); !result.eof(); result.next())
        stored.append(result.field(u"ItemNo"_s).asText() + u':' + result.field(u"ItemID"_s).asText());
    return stored;
}

// Each row gives a direction, the selected row indices (in any order, so "up, rows 2 and 3" lists
// 2 before 1) and the expected new order of 5 rows as old indices, or none when nothing may move.
// For example, up with rows 1 and 3 gives 1, 0, 3, 2, 4, each selected row swapping with the row
// above. Up with row 0 selected, or down with row 4 selected, moves nothing at all.
void TestCatalogues::rowMoves_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<std::optional<std::vector<int>>>("order");
    const std::optional<std::vector<int>> none;
    QTest::newRow("up, nothing selected") << true << QList<int>{} << none;
    QTest::newRow("up, first row") << true << QList<int>{0, 2} << none;
    QTest::newRow("up, rows 2 and 3") << true << QList<int>{2, 1} << std::optional(std::vector<int>{1, 2, 0, 3, 4});
    QTest::newRow("up, rows apart") << true << QList<int>{1, 3} << std::optional(std::vector<int>{1, 0, 3, 2, 4});
    QTest::newRow("down, nothing selected") << false << QList<int>{} << none;
    QTest::newRow("down, with the last row") << false << QList<int>{3, 4} << none;
    QTest::newRow("down, rows 3 and 4") << false << QList<int>{2, 3} << std::optional(std::vector<int>{0, 1, 4, 2, 3});
    // Down with only row 0 selected swaps it with row 1.
    QTest::newRow("down, first row") << false << QList<int>{0} << std::optional(std::vector<int>{1, 0, 2, 3, 4});
}

void TestCatalogues::rowMoves()
{
    QFETCH(bool, up);
    QFETCH(QList<int>, selected);
    QFETCH(std::optional<std::vector<int>>, order);
    // Both functions take the row count, 5 here, and return none when no move is made.
    QCOMPARE(up ? MoveUpOrder(5, selected) : MoveDownOrder(5, selected), order);
}

void TestCatalogues::entryChecks_data()
{
    QTest::addColumn<CatalogueEntryTexts>("entry");
    QTest::addColumn<CatalogueEntryProblem>("problem");
    // good passes against the listed IDs 1, 2 and 3. Each other row changes one field of it. Under
    // US English "14,49" is not a price, 4294967296 (2^32) is refused as an ID, and "01" reads as
    // 1 and so collides with a listed ID.
    const CatalogueEntryTexts good{u"7"_s, u"Album"_s, u"14.49"_s, u"20"_s};
    QTest::newRow("good") << good << CatalogueEntryProblem::None;
    // Copies good and sets the field named by the member pointer, so each row differs from good in
    // one field only.
    auto with = [&](QString CatalogueEntryTexts::*field, const QString &text) {
        CatalogueEntryTexts entry = good;
        entry.*field = text;
        return entry;
    };
    QTest::newRow("price with a comma") << with(&CatalogueEntryTexts::price, u"14,49"_s)
                                        << CatalogueEntryProblem::Price;
    QTest::newRow("price beyond money") << with(&CatalogueEntryTexts::price, u"1e300"_s)
                                        << CatalogueEntryProblem::Price;
    QTest::newRow("ID left as its prompt") << with(&CatalogueEntryTexts::id, u"Please enter a number..."_s)
                                           << CatalogueEntryProblem::Id;
    QTest::newRow("ID with decimals") << with(&CatalogueEntryTexts::id, u"7.5"_s) << CatalogueEntryProblem::Id;
    QTest::newRow("ID beyond the column") << with(&CatalogueEntryTexts::id, u"4294967296"_s)
                                          << CatalogueEntryProblem::Id;
    QTest::newRow("ID 01 beside 1") << with(&CatalogueEntryTexts::id, u"01"_s) << CatalogueEntryProblem::DuplicateId;
    QTest::newRow("empty name") << with(&CatalogueEntryTexts::name, u"  "_s) << CatalogueEntryProblem::Name;
    QTest::newRow("VAT not a number") << with(&CatalogueEntryTexts::vat, u"abc"_s) << CatalogueEntryProblem::VAT;
    QTest::newRow("VAT beyond the column") << with(&CatalogueEntryTexts::vat, u"123456"_s)
                                           << CatalogueEntryProblem::VAT;
}

void TestCatalogues::entryChecks()
{
    QFETCH(CatalogueEntryTexts, entry);
    QFETCH(CatalogueEntryProblem, problem);
    // The second argument holds the IDs already listed.
    QCOMPARE(CheckCatalogueEntry(entry, {1, 2, 3}), problem);
}

// Rows are saved in list order, not ID order, and read back as texts: 14.49 comes back as "14.49",
// 7.5 as "7.5" and a whole price 485 as "485". ItemNo numbers the rows 1, 2, 3 by list position,
// and the holder is idle afterwards.
void TestCatalogues::itemsRoundTripInCatalogueOrder()
{
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(30, u"Scanning"_s, u"piece"_s, 70, 20, u"SC-1"_s);
    catalogue.ListAddItem(2, u"Print 13 x 18"_s, u"piece"_s, 14.49, 7.5, QString());
    catalogue.ListAddItem(150, u"Leather album"_s, u"kg."_s, 485, 0, u"AL"_s);
    catalogue.save();

    ItemTypeCatalogue reloaded(*m_holder);
    reloaded.ReloadItems();
    QCOMPARE(ids(reloaded.rows()), (QStringList{u"30"_s, u"2"_s, u"150"_s}));
    const ItemTypeRow &second = reloaded.row(1);
    QCOMPARE(second.Name, u"Print 13 x 18"_s);
    QCOMPARE(second.Unit, u"piece"_s);
    QCOMPARE(second.Price, u"14.49"_s);
    QCOMPARE(second.VAT, u"7.5"_s);
    QCOMPARE(reloaded.row(0).Code, u"SC-1"_s);
    QCOMPARE(reloaded.row(2).Price, u"485"_s);
    QCOMPARE(storedItems(u"Items"_s), (QStringList{u"1:30"_s, u"2:2"_s, u"3:150"_s}));
    QVERIFY(m_holder->isIdle());
}

// IDs 11 to 14 are saved and reloaded, then rows 1 and 2 are moved up. The save renumbers ItemNo
// from the new order, so 12 and 13 take 1 and 2 and 11 takes 3.
void TestCatalogues::movingRowsTwoAndThreeUpRenumbersThemOnSave()
{
    ItemTypeCatalogue catalogue(*m_holder);
    for (qint32 id : {11, 12, 13, 14})
        catalogue.ListAddItem(id, u"Item %1"_s.arg(id), u"piece"_s, id, 0, QString());
    catalogue.save();
    catalogue.ReloadItems();
    QVERIFY(catalogue.moveUp({1, 2}));
    catalogue.save();
    QCOMPARE(storedItems(u"Items"_s), (QStringList{u"1:12"_s, u"2:13"_s, u"3:11"_s, u"4:14"_s}));
}

// The second add with ID 1 returns false and leaves the first row unchanged.
void TestCatalogues::listAddItemRefusesAListedId()
{
    ItemTypeCatalogue catalogue(*m_holder);
    QVERIFY(catalogue.ListAddItem(1, u"Print"_s, u"piece"_s, 20, 0, QString()));
    QVERIFY(!catalogue.ListAddItem(1, u"Other print"_s, u"kg."_s, 30, 0, QString()));
    QCOMPARE(catalogue.count(), 1);
    QCOMPARE(catalogue.row(0).Name, u"Print"_s);
}

// The 72 preset items are added twice, and the second pass refuses each one, so added and refused
// are both 72. After save and reload, ID 150 sits at index 52 in preset order, with the unit
// "kom." and VAT 0 passed here.
void TestCatalogues::presetTwiceAddsTheItemsOnce()
{
    ItemTypeCatalogue catalogue(*m_holder);
    QCOMPARE(TaviskItems().size(), 72);
    int added = 0;
    int refused = 0;
    for (int time = 0; time < 2; ++time) {
        for (const PresetItem &item : TaviskItems()) {
            if (catalogue.ListAddItem(item.ItemID, QString::fromUtf16(item.Description), u"kom."_s, item.Price, 0, {}))
                ++added;
            else
                ++refused;
        }
    }
    QCOMPARE(added, 72);
    QCOMPARE(refused, 72);
    catalogue.save();
    catalogue.ReloadItems();
    QCOMPARE(catalogue.count(), 72);
    const int album = catalogue.ItemsIDToIndex(150);
    QCOMPARE(album, 52);
    QCOMPARE(catalogue.row(album).Name, u"Crni kožni album 10x15"_s);
    QCOMPARE(catalogue.row(album).Price, u"485"_s);
    QCOMPARE(catalogue.row(album).Unit, u"kom."_s);
    QCOMPARE(catalogue.row(album).VAT, u"0"_s);
}

void TestCatalogues::failedSaveKeepsThePreviousRows_data()
{
    // appendRow takes the row's texts as they are, even an ID already listed. So each bad row
    // reaches the server and is refused there on save; message is a part of the server's error
    // text.
    QTest::addColumn<ItemTypeRow>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("ID of another row") << ItemTypeRow{u"Copy"_s, u"1"_s, u"piece"_s, u"5"_s, u"0"_s, {}}
                                       << u"Cannot insert duplicate key"_s;
    QTest::newRow("ID not a number") << ItemTypeRow{u"Copy"_s, u"x1"_s, u"piece"_s, u"5"_s, u"0"_s, {}}
                                     << u"'x1' is not a valid integer value"_s;
    QTest::newRow("price not a number") << ItemTypeRow{u"Copy"_s, u"9"_s, u"piece"_s, u"5,5"_s, u"0"_s, {}}
                                        << u"'5,5' is not a valid floating point value"_s;
    QTest::newRow("name too long") << ItemTypeRow{QString(256, u'n'), u"9"_s, u"piece"_s, u"5"_s, u"0"_s, {}}
                                   << u"String or binary data would be truncated."_s;
}

// The first save stores IDs 1 and 2. The second save, with the bad row appended, must throw, and
// the table must still hold exactly the first save's two rows, with the holder idle.
void TestCatalogues::failedSaveKeepsThePreviousRows()
{
    QFETCH(ItemTypeRow, bad);
    QFETCH(QString, message);
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(1, u"Print"_s, u"piece"_s, 20, 0, QString());
    catalogue.ListAddItem(2, u"Album"_s, u"piece"_s, 450, 0, QString());
    catalogue.save();
    catalogue.appendRow(bad);
    try {
        catalogue.save();
        QFAIL("the save passed");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QCOMPARE(storedItems(u"Items"_s), (QStringList{u"1:1"_s, u"2:2"_s}));
    QVERIFY(m_holder->isIdle());
}

// Removing the only row and saving deletes the stored row: the table ends up holding what the list
// holds, even when the list is empty.
void TestCatalogues::savingAnEmptyListEmptiesTheTable()
{
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(1, u"Print"_s, u"piece"_s, 20, 0, QString());
    catalogue.save();
    catalogue.removeRows({0});
    catalogue.save();
    QVERIFY(storedItems(u"Items"_s).isEmpty());
}

// Lookups work without a save. ItemsIDToIndex gives an ID's list index or -1. valuesAt parses the
// row texts into typed values, with 14.49 as 144900 ten-thousandths, and gives nullopt past the
// end.
void TestCatalogues::readersFindItemsById()
{
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(30, u"Scanning"_s, u"piece"_s, 14.49, 20, u"SC"_s);
    catalogue.ListAddItem(7, u"Album"_s, u"piece"_s, 450, 0, QString());
    QCOMPARE(catalogue.ItemsIDToIndex(7), 1);
    QCOMPARE(catalogue.ItemsIDToIndex(8), -1);
    const std::optional<ItemTypeValues> values = catalogue.valuesAt(0);
    QVERIFY(values);
    QCOMPARE(values->ItemID, 30);
    QCOMPARE(values->Price, Money::fromTenThousandths(144900));
    QCOMPARE(values->VAT, 20.0);
    QCOMPARE(values->Code, u"SC"_s);
    QCOMPARE(catalogue.valuesAt(2), std::nullopt);
}

// Under the Hungarian locale, prices and VAT show with a comma ("12,5", "7,5"), yet the table
// holds numbers: the price is 125000, that is 12.5 in ten-thousandths. Reloading under the same
// locale shows commas again, and the expenditure catalogue formats its prices the same way.
void TestCatalogues::commaLocalePricesShowWithCommaAndAreStoredAsNumbers()
{
    const LocaleScope hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(1, u"Print"_s, u"piece"_s, 12.5, 7.5, QString());
    QCOMPARE(catalogue.row(0).Price, u"12,5"_s);
    catalogue.save();
    QueryResult stored = OpenQuery(*m_holder, {u"SELECT * FROM Items"_s});
    stored.first();
    QCOMPARE(stored.field(u"Price"_s).asCurrency(), 125000);
    QCOMPARE(stored.field(u"VAT"_s).asFloat(), 7.5);
    catalogue.ReloadItems();
    QCOMPARE(catalogue.row(0).Price, u"12,5"_s);
    QCOMPARE(catalogue.row(0).VAT, u"7,5"_s);

    ExpenditureItemCatalogue expenditures(*m_holder);
    expenditures.ListAddItem(1, u"Paper"_s, 12.5, 0);
    QCOMPARE(expenditures.row(0).Price, u"12,5"_s);
}

// With the settings naming a database that does not exist, ReloadItems throws the server's message
// and keeps the row added before, and the holder is idle afterwards.
void TestCatalogues::reloadWithoutDatabaseKeepsTheRows()
{
    ItemTypeCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(1, u"Print"_s, u"piece"_s, 20, 0, QString());
    m_settings.setDatabaseName(u"KalvoraDatabase"_s);
    try {
        catalogue.ReloadItems();
        QFAIL("a missing database was read");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(),
                 u"Database 'KalvoraDatabase' does not exist. Make sure that the name is entered correctly."_s);
    }
    QCOMPARE(catalogue.count(), 1);
    QVERIFY(m_holder->isIdle());
}

// The 22 preset expenditure items are added twice, and the second pass refuses each one. Moving
// row 0 down swaps the first two items, so after save and reload the table starts 1:2, 2:1, 3:3.
// The item with ID 4 is priced 110, that is 1100000 ten-thousandths.
void TestCatalogues::expenditureItemsRoundTripAndPreset()
{
    ExpenditureItemCatalogue catalogue(*m_holder);
    QCOMPARE(TaviskExpenditureItems().size(), 22);
    int refused = 0;
    for (int time = 0; time < 2; ++time) {
        for (const PresetExpenditureItem &item : TaviskExpenditureItems())
            refused += catalogue.ListAddItem(item.ItemID, QString::fromUtf16(item.Description), item.Price, 0) ? 0 : 1;
    }
    QCOMPARE(refused, 22);
    QVERIFY(catalogue.moveDown({0}));
    catalogue.save();
    catalogue.ReloadItems();
    QCOMPARE(catalogue.count(), 22);
    QCOMPARE(catalogue.row(0).Name, u"Papír 13 x 18"_s);
    QCOMPARE(catalogue.row(1).Price, u"16"_s);
    QCOMPARE(catalogue.row(21).Name, u"CD"_s);
    QCOMPARE(storedItems(u"ExpenditureItems"_s).mid(0, 3), (QStringList{u"1:2"_s, u"2:1"_s, u"3:3"_s}));
    const std::optional<ExpenditureItemValues> paper = catalogue.valuesAt(catalogue.ItemsIDToIndex(4));
    QVERIFY(paper);
    QCOMPARE(paper->Price, Money::fromTenThousandths(1100000));
}

// replaceRow puts the texts in as given: first ID 1, which row 0 already has, then VAT "abc". Both
// saves throw, and the table keeps the first save's two rows.
void TestCatalogues::expenditureItemsFailedSaveKeepsThePreviousRows()
{
    ExpenditureItemCatalogue catalogue(*m_holder);
    catalogue.ListAddItem(1, u"Paper"_s, 16, 0);
    catalogue.ListAddItem(2, u"Ink"_s, 30, 27);
    catalogue.save();
    catalogue.replaceRow(1, {u"Ink"_s, u"1"_s, u"30"_s, u"27"_s});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.save());
    catalogue.replaceRow(1, {u"Ink"_s, u"2"_s, u"30"_s, u"abc"_s});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.save());
    QCOMPARE(storedItems(u"ExpenditureItems"_s), (QStringList{u"1:1"_s, u"2:2"_s}));
}

KALVORA_TEST_GUILESS_MAIN(TestCatalogues)
#include "tst_Catalogues.moc"
