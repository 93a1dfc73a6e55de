/*
 * Runs the expenditures store against the embedded test server. initTestCase creates one database
 * named ExpendituresDb in the test data folder and builds the store on it. Before every test, init
 * empties the Expenditure table, adds five fixed rows and keeps the numbers the store returned in
 * m_numbers, in the order they were added. The tests then add, list, update, delete, list by
 * interval and search, and compare the numbers they get with m_numbers rather than with literal
 * values. listRow checks the pure row-formatting function, with no database involved.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/ExpendituresStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a wall-clock time on a day of May 2024, at noon by default, so At(3) is 3 May 2024
// 12:00:00.000. The millisecond argument lets tests check that sub-second times survive storage.
QDateTime At(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return WallClockDateTime(QDate(2024, 5, day), QTime(hour, minute, second, ms));
}

// Fills ExpenditureValues in field order. The price goes through Money::fromDouble, so tests can
// write plain decimals such as 12.5. Comments default to an empty QString.
ExpenditureValues Expenditure(qint32 itemId, const QString &description, qint32 quantity, double price, double vat,
                              const QDateTime &date, const QString &comments = QString())
{
    return {itemId, description, quantity, Money::fromDouble(price), vat, date, comments};
}

// Reduces records to their ItemNo in listing order, so each comparison checks both which rows came
// back and their order.
QList<qint32> Numbers(const QList<ExpenditureRecord> &records)
{
    QList<qint32> numbers;
    for (const ExpenditureRecord &record : records)
        numbers.append(record.ItemNo);
    return numbers;
}

} // namespace

// The expenditures store on the embedded server.
class TestExpendituresStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void addedExpenditureReadsBackWithItsOwnNumber();
    void listRow_data();
    void listRow();
    void updateRewritesTheRow();
    void updateOfAMissingNumberWritesNothing();
    void deleteRemovesOnlyThatRow();
    void intervalIncludesBothEdges();
    void search_data();
    void search();
    void searchWithoutCriterionIsRefused();

private:
    // Returns the number the store gave the new row.
    qint32 add(const ExpenditureValues &values) { return m_store->DatabaseAddExpenditure(values); }

    // Built with the machine name only; initTestCase sets the data folder and the database name.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<ExpendituresStore> m_store;
    // Tests refer to fixture rows by position here, because the numbers are known only after init
    // has run.
    QList<qint32> m_numbers;
};

void TestExpendituresStore::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    // The trailing slash is needed because the .mdf path is formed by appending the file name
    // straight onto the folder.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"ExpendituresDb"_s);
    m_store = std::make_unique<ExpendituresStore>(m_settings);
    // Created through the store's own holder, so the creation and the store use the same
    // connection settings.
    CreateProgramDatabase(m_store->holder(), u"ExpendituresDb"_s,
                          m_settings.dataFolder() + u"ExpendituresDb.mdf"_s, 5);
}

// Five expenditures: paper twice (at different prices), ink, a renamed
// item, and one at midnight.
void TestExpendituresStore::init()
{
    // Only the rows are removed; the database lives across tests, so the numbers init gets need
    // not restart at 1.
    ExecuteStatement(m_store->holder(), {u"DELETE FROM Expenditure"_s});
    // Positions 0 to 4: item 1 at two prices, item 5 with a "Wedding" comment, item 1 under a new
    // name, and item 22 at midnight on 4 May whose comment holds a percent sign.
    m_numbers = {add(Expenditure(1, u"Paper 10 x 15"_s, 3, 12.5, 27, At(2, 9, 30), u"for the Smith wedding"_s)),
                 add(Expenditure(1, u"Paper 10 x 15"_s, 10, 10, 27, At(2, 17, 45, 12, 345))),
                 add(Expenditure(5, u"Ink cartridge C"_s, 1, 60, 27, At(3), u"Wedding album ink"_s)),
                 add(Expenditure(1, u"Photo paper"_s, 2, 11, 5, At(4, 8))),
                 add(Expenditure(22, u"CD"_s, 5, 0.5, 0, At(4, 0, 0, 0, 0), u"50% off"_s))};
}

void TestExpendituresStore::addedExpenditureReadsBackWithItsOwnNumber()
{
    // Two identical expenditures recorded in the same instant still get
    // their own numbers.
    const ExpenditureValues twin = Expenditure(3, u"Frame"_s, 1, 7.25, 18, At(9, 10, 0, 0, 500), u"twin"_s);
    const qint32 first = add(twin);
    const qint32 second = add(twin);
    // The first twin continues right after the last fixture number and the second twin follows it.
    // Equal values therefore must not make the two adds report the same row.
    QCOMPARE(first, m_numbers.last() + 1);
    QCOMPARE(second, first + 1);

    const QList<ExpenditureRecord> all = m_store->DatabaseListAllExpenditures();
    // The listing is in number order, so the first twin sits at position 5, after the five fixture
    // rows.
    QCOMPARE(Numbers(all), m_numbers + QList<qint32>({first, second}));
    QCOMPARE(all.at(5).values, twin);
    // 17:45:12.345 reads back exactly, so milliseconds are kept.
    QCOMPARE(all.at(1).values.ExpenditureDate, At(2, 17, 45, 12, 345));
    QVERIFY(m_store->holder().isIdle());
}

// ExpenditureListRow returns one string per column: the number passed in (7 here), item,
// description, quantity, price, quantity × price, VAT, gross amount, date and comments.
void TestExpendituresStore::listRow_data()
{
    QTest::addColumn<ExpenditureValues>("values");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // 12.5 × 3 = 37.5, and 37.5 × 1.27 = 47.625. The 9:30 time is shown in the US format.
    QTest::newRow("12.5 × 3 with 27 %")
        << Expenditure(1, u"Paper"_s, 3, 12.5, 27, At(2, 9, 30), u"x"_s) << us
        << QStringList{u"7"_s, u"1"_s, u"Paper"_s, u"3"_s, u"12.5"_s, u"37.5"_s, u"27"_s, u"47.625"_s,
                       u"5/2/2024 9:30:00 AM"_s, u"x"_s};
    // 0.1 × 3 must print as 0.3, with no binary rounding tail. At exactly midnight only the date
    // is shown, and the missing comment becomes an empty string.
    QTest::newRow("0.1 × 3 is 0.3") << Expenditure(2, u"Ink"_s, 3, 0.1, 0, At(2, 0, 0, 0, 0)) << us
                                    << QStringList{u"7"_s, u"2"_s, u"Ink"_s, u"3"_s, u"0.1"_s, u"0.3"_s, u"0"_s,
                                                   u"0.3"_s, u"5/2/2024"_s, QString()};
    // The same amounts in Hungarian use decimal commas and the Hungarian date layout.
    QTest::newRow("comma decimals")
        << Expenditure(1, u"Papír"_s, 3, 12.5, 27, At(2, 14, 5)) << QLocale(QLocale::Hungarian, QLocale::Hungary)
        << QStringList{u"7"_s, u"1"_s, u"Papír"_s, u"3"_s, u"12,5"_s, u"37,5"_s, u"27"_s, u"47,625"_s,
                       u"2024. 05. 02. 14:05:00"_s, QString()};
}

void TestExpendituresStore::listRow()
{
    QFETCH(ExpenditureValues, values);
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    QCOMPARE(ExpenditureListRow(7, values, locale), expected);
    // The captions list must have exactly one entry per column.
    QCOMPARE(ExpendituresColumnCaptions().size(), int(ExpendituresColumnCount));
}

void TestExpendituresStore::updateRewritesTheRow()
{
    const ExpenditureValues changed = Expenditure(2, u"Photo paper"_s, 4, 12.5, 18, At(7, 16, 1), u"changed"_s);
    // The second fixture row gets every field replaced; its number stays and the list order stays.
    QVERIFY(m_store->DatabaseUpdateExpenditure(m_numbers.at(1), changed));
    const QList<ExpenditureRecord> all = m_store->DatabaseListAllExpenditures();
    QCOMPARE(Numbers(all), m_numbers);
    QCOMPARE(all.at(1).values, changed);
    // The neighbouring row keeps its description.
    QCOMPARE(all.at(0).values.Description, u"Paper 10 x 15"_s);
}

void TestExpendituresStore::updateOfAMissingNumberWritesNothing()
{
    const qint32 deleted = m_numbers.at(2);
    m_store->DatabaseDeleteExpenditure(deleted);
    // Returns false both for a number whose row was just deleted and for one never issued (999).
    QVERIFY(!m_store->DatabaseUpdateExpenditure(deleted, Expenditure(1, u"Paper"_s, 1, 1, 0, At(8))));
    QVERIFY(!m_store->DatabaseUpdateExpenditure(999, Expenditure(1, u"Paper"_s, 1, 1, 0, At(8))));
    const QList<ExpenditureRecord> all = m_store->DatabaseListAllExpenditures();
    // Only the deleted row is gone; the failed updates wrote no new row.
    QCOMPARE(Numbers(all), (QList<qint32>{m_numbers.at(0), m_numbers.at(1), m_numbers.at(3), m_numbers.at(4)}));
    QVERIFY(m_store->holder().isIdle());
}

void TestExpendituresStore::deleteRemovesOnlyThatRow()
{
    m_store->DatabaseDeleteExpenditure(m_numbers.at(0));
    // Deleting an unknown number throws nothing and removes nothing.
    m_store->DatabaseDeleteExpenditure(12345); // no such number: nothing happens
    QCOMPARE(Numbers(m_store->DatabaseListAllExpenditures()), m_numbers.mid(1));
}

void TestExpendituresStore::intervalIncludesBothEdges()
{
    // Added as number m_numbers.at(4) + 1, at the last millisecond of 5 May.
    add(Expenditure(1, u"Paper"_s, 1, 1, 0, At(5, 23, 59, 59, 999)));
    const DayInterval days = DaysInterval(QDate(2024, 5, 3), QDate(2024, 5, 5));
    const QList<ExpenditureRecord> listed = m_store->DatabaseListExpendituresInterval(days.start, days.end);
    // The days from 3 to 5 May take in the 3 May noon row, both 4 May rows (including midnight)
    // and the row at 23:59:59.999 on 5 May.
    QCOMPARE(Numbers(listed), (QList<qint32>{m_numbers.at(2), m_numbers.at(3), m_numbers.at(4), m_numbers.at(4) + 1}));
    // The bounds are used as given.
    QCOMPARE(m_store->DatabaseListExpendituresInterval(At(4, 0, 0, 0, 1), At(4, 8)).size(), 1);
}

void TestExpendituresStore::search_data()
{
    QTest::addColumn<ExpenditureSearchCriteria>("criteria");
    QTest::addColumn<QList<int>>("expected"); // positions in m_numbers

    // An ExpenditureID of 0 means no number criterion; search() maps any other value from a
    // 1-based position to a real number.
    ExpenditureSearchCriteria c;
    c.ExpenditureID = 3; // the third row; search() puts in its number
    QTest::newRow("number") << c << QList<int>{2};

    c = {};
    c.ItemID = 1; // every price and name the item had
    QTest::newRow("item") << c << QList<int>{0, 1, 3};
    // ItemID stays 1, so criteria combine: only the row with quantity 10 has both.
    c.Quantity = 10;
    QTest::newRow("item and quantity") << c << QList<int>{1};

    c = {};
    c.Description = u"paper 10 X 15"_s;
    // The criterion's letter case differs from the stored text and both paper rows still match.
    QTest::newRow("description, any letter case") << c << QList<int>{0, 1};

    c = {};
    c.Price = Money::fromDouble(12.5);
    // Only the 12.5 row matches; the other row of the same item cost 10.
    QTest::newRow("price") << c << QList<int>{0};

    c = {};
    c.ExpenditureDate = QDate(2024, 5, 2);
    // A date criterion covers the whole day, including the row at 17:45:12.345.
    QTest::newRow("date: the whole day") << c << QList<int>{0, 1};
    c.ExpenditureDate = QDate(2024, 5, 4);
    // The row at exactly midnight counts for 4 May.
    QTest::newRow("date: from midnight") << c << QList<int>{3, 4};

    c = {};
    c.Comments = u"wedding"_s;
    // "wedding" is found at the end of one comment and, capitalised, at the start of another.
    QTest::newRow("comments anywhere") << c << QList<int>{0, 2};
    c.ItemID = 5;
    QTest::newRow("comments and item") << c << QList<int>{2};
    c = {};
    c.Comments = u"50%"_s;
    // The criterion carries a percent sign and still finds the row whose comment contains it.
    QTest::newRow("comments with a pattern sign") << c << QList<int>{4};

    c = {};
    c.ItemID = 1;
    c.ExpenditureDate = QDate(2024, 5, 9);
    // Item 1 exists but not on 9 May, so the combined criteria give an empty list, not an error.
    QTest::newRow("nothing matches") << c << QList<int>{};
}

void TestExpendituresStore::search()
{
    QFETCH(ExpenditureSearchCriteria, criteria);
    QFETCH(QList<int>, expected);
    // Turns the 1-based position in ExpenditureID into the real number; with 3, position 2 is
    // used.
    if (criteria.ExpenditureID != 0)
        criteria.ExpenditureID = m_numbers.at(criteria.ExpenditureID - 1);
    QList<qint32> numbers;
    for (int position : expected)
        numbers.append(m_numbers.at(position));
    QCOMPARE(Numbers(m_store->DatabaseSearchExpenditures(criteria)), numbers);
}

// Criteria with nothing set count as empty, and the store throws DatabaseError instead of listing
// every row. The holder must be idle even after that throw.
void TestExpendituresStore::searchWithoutCriterionIsRefused()
{
    QVERIFY(ExpenditureSearchCriteria{}.isEmpty());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_store->DatabaseSearchExpenditures({}));
    QVERIFY(m_store->holder().isIdle());
}

KALVORA_TEST_GUILESS_MAIN(TestExpendituresStore)
#include "tst_ExpendituresStore.moc"
