/*
 * Exercises the orders store against a real server database. Each test gets a fresh database from
 * init, adds the five lettered fixture orders where it needs them, and checks rows, lines tables,
 * lists and searches through the store and through raw queries. Fixture orders are built by
 * fixtureOrders with dates from at, and m_ids maps each letter to the ID the server gave it, which
 * idsOf turns into the expected ID column. The helpers tableExists and orderCount read the server
 * directly, so those checks do not depend on the store's own reads. cleanup restores the default
 * locale and requires the holder to be idle after every test, including tests that end in a caught
 * database error.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"

#include <QProcess>

#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

// Registers the criteria type so it can be a QTest data column in searchByEveryCriterion_data.
Q_DECLARE_METATYPE(OrderSearchCriteria)

namespace {

// All fixture dates fall in 2024, so the data rows only vary month, day and time; the time
// defaults to midnight.
QDateTime at(int month, int day, QTime time = QTime(0, 0))
{
    return WallClockDateTime(QDate(2024, month, day), time);
}

// The last millisecond of a day, used so that orders B and D sit on the very edge of their day and
// whole-day matching is tested at its bound.
const QTime lastMoment(23, 59, 59, 999);

// The orders every list and search test starts from, by letter.
struct FixtureOrder {
    // Key into m_ids and into the expected strings of the data rows, such as "AB".
    char letter;
    OrderValues values;
};

// Built once as a function-local static and shared by every test, so tests must copy a value
// before changing it, as customerOfOrder and failedAddLeavesNeitherRowNorTable do.
const QList<FixtureOrder> &fixtureOrders()
{
    static const QList<FixtureOrder> orders{
        {'A', {1, 1, at(3, 4), at(3, 11, QTime(12, 0)), at(3, 18, QTime(9, 0)), u"Cash"_s, false, u"Foto album"_s}},
        {'B', {1, 2, at(3, 4, lastMoment), at(3, 12), at(3, 18, lastMoment), u"Check"_s, true, u"prints"_s}},
        {'C', {2, 1, at(3, 5), at(3, 11), at(3, 19), u"Cash"_s, true, u"studio-FOTO session"_s}},
        {'D', {2, 3, at(3, 3, lastMoment), at(3, 20, QTime(8, 0)), at(3, 17, QTime(12, 0)), u"PayPal"_s, false, {}}},
        {'E', {3, 2, at(4, 1, QTime(10, 0)), at(4, 8, QTime(10, 0)), at(4, 15, QTime(10, 0)), u"cash"_s, false,
               u"wedding"_s}},
    };
    return orders;
}

// The unit is always "piece" and the comment is "note " plus the description;
// linesAreAddedPricedChangedAndDeleted checks both. The price is given in ten-thousandths, so
// 144900 becomes 14.49.
OrderDetailValues line(qint32 type, const QString &description, qint32 quantity, qint64 priceTenThousandths,
                       double vat, double discount)
{
    return {type, description, u"piece"_s, quantity, Money::fromTenThousandths(priceTenThousandths), vat, discount,
            u"note "_s + description};
}

// Chooses which store list method a listsByEveryCriterion row calls; the other columns of the row
// are read only by the kinds that take them.
enum class ListKind { All, Customer, OrderDate, DueDate };

} // namespace

// Needed so ListKind can be a QTest data column.
Q_DECLARE_METATYPE(ListKind)

// The orders store on the real embedded server: orders and their own lines
// tables, every list and search criterion, the lines, and the identity of a
// new order when equal orders are added, also by two program copies at once.
class TestOrdersStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addedOrderHasItsOwnLinesTableUntilDeleted();
    void linesTableNamesAreNeverPadded();
    void identicalOrdersGetTheirOwnIdAndTable();
    void failedAddLeavesNeitherRowNorTable_data();
    void failedAddLeavesNeitherRowNorTable();
    void updateChangesTheRowAndReportsAMissingOne();
    void deleteOfAnOrderWithoutLinesTable();

    void listsByEveryCriterion_data();
    void listsByEveryCriterion();
    void listRowHoldsTheOrdersTexts();
    void searchByEveryCriterion_data();
    void searchByEveryCriterion();
    void searchWithoutCriterionIsRefused();
    void customerOfOrder();

    void linesAreAddedPricedChangedAndDeleted();
    void pricedLineRowsFollowTheLocale_data();
    void pricedLineRowsFollowTheLocale();
    void lineWithNullDiscountFromOtherTools();
    void updateChangesEveryLineOfTheTypeOrReportsNone();
    void missingLinesTableKeepsThePreviousList();

    void twoProgramCopiesAddingAtOnce();

private:
    void addFixtureOrders();
    QStringList idsOf(const QString &letters) const;
    bool tableExists(qint32 orderId);
    qint32 orderCount();

    // One settings object for the whole run; init changes its database name before each test.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<OrdersStore> m_store;
    // Letter to server-assigned ID for the current test's database; cleared in init because every
    // test starts from an empty database.
    std::map<char, qint32> m_ids;
};

void TestOrdersStore::initTestCase()
{
    // Expected texts such as "3/12/2024" and "14.49" are written for the US English locale, so it
    // is the default before any store is used.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    // The holder and the store are made once; only the database behind them changes from test to
    // test.
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    m_store = std::make_unique<OrdersStore>(*m_holder);
}

void TestOrdersStore::init()
{
    // A unique name per test keeps tests independent, and order IDs start again at 1, which
    // linesTableNamesAreNeverPadded relies on.
    const QString name = ServerTestDatabase::uniqueName(u"OrdersDb"_s);
    m_settings.setDatabaseName(name);
    CreateProgramDatabase(*m_holder, name, m_settings.dataFolder() + name + u".mdf"_s, 5);
    m_ids.clear();
}

void TestOrdersStore::cleanup()
{
    // pricedLineRowsFollowTheLocale changes the default locale, so it is restored here rather than
    // in that test, and it is restored even when that test fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Every test must leave no query open, including the ones that catch a DatabaseError.
    QVERIFY(m_holder->isIdle());
}

void TestOrdersStore::addFixtureOrders()
{
    // Orders are added in the order A to E, so their IDs rise in that same order.
    for (const FixtureOrder &order : fixtureOrders())
        m_ids[order.letter] = m_store->DatabaseAddOrder(order.values);
}

QStringList TestOrdersStore::idsOf(const QString &letters) const
{
    QStringList ids;
    // m_ids.at throws for a letter that was never added; an empty string gives an empty list,
    // which is what a list with no rows yields.
    for (const QChar letter : letters)
        ids.append(QString::number(m_ids.at(letter.toLatin1())));
    return ids;
}

bool TestOrdersStore::tableExists(qint32 orderId)
{
    // Existence is probed by querying the table. Only the server's exact "Invalid object name"
    // message counts as "missing", and any other error is rethrown so that a broken connection
    // cannot pass as a missing table.
    try {
        OpenQuery(*m_holder, {u"SELECT * FROM \""_s + OrderDetailsTableName(orderId) + u"\""_s});
        return true;
    } catch (const DatabaseError &error) {
        if (error.message() == u"Invalid object name '"_s + OrderDetailsTableName(orderId) + u"'."_s)
            return false;
        throw;
    }
}

qint32 TestOrdersStore::orderCount()
{
    // Counts rows with a plain query, independent of the store's own list methods.
    return OpenQuery(*m_holder, {u"SELECT * FROM Orders"_s}).rowCount();
}

void TestOrdersStore::addedOrderHasItsOwnLinesTableUntilDeleted()
{
    addFixtureOrders();
    const qint32 id = m_ids.at('C');
    QVERIFY(tableExists(id));
    // Order C belongs to customer 2 in the fixtures.
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(id), 2);

    m_store->DatabaseDeleteOrder(id);
    QVERIFY(!tableExists(id));
    // A deleted or unknown order reports customer 0 rather than failing.
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(id), 0);
    QVERIFY(!m_store->DatabaseGetOrder(id));
    // Deleting drops exactly one row and that order's lines table, and leaves the others in place.
    QCOMPARE(orderCount(), fixtureOrders().size() - 1);
    // The other orders keep their tables.
    QVERIFY(tableExists(m_ids.at('B')));
    QVERIFY(tableExists(m_ids.at('D')));
}

void TestOrdersStore::linesTableNamesAreNeverPadded()
{
    qint32 id = 0;
    // Twelve adds to the fresh database give IDs 1 to 12, so the last one is 12.
    for (int i = 0; i < 12; ++i)
        id = m_store->DatabaseAddOrder(fixtureOrders().first().values);
    QCOMPARE(id, 12);
    m_store->DatabaseAddOrderDetail(id, line(5, u"Album"_s, 1, 10000, 0, 0));
    // Reads the table under its literal unpadded name, proving the store wrote to "OrderDetails12"
    // and not to a zero-padded name.
    const QueryResult result = OpenQuery(*m_holder, {u"SELECT * FROM OrderDetails12"_s});
    QCOMPARE(result.rowCount(), 1);
    QCOMPARE(OrderDetailsTableName(7), u"OrderDetails7"_s);
    QCOMPARE(OrderDetailsTableName(1234), u"OrderDetails1234"_s);
}

void TestOrdersStore::identicalOrdersGetTheirOwnIdAndTable()
{
    const OrderValues order = fixtureOrders().first().values;
    // Two adds of the same values must not be told apart by their contents; each add has to report
    // the ID of its own row.
    const qint32 first = m_store->DatabaseAddOrder(order);
    const qint32 second = m_store->DatabaseAddOrder(order);
    QCOMPARE_NE(first, second);
    QVERIFY(tableExists(first));
    QVERIFY(tableExists(second));

    // Lines written for each order stay with that order.
    m_store->DatabaseAddOrderDetail(first, line(1, u"first order's line"_s, 1, 10000, 0, 0));
    m_store->DatabaseAddOrderDetail(second, line(1, u"second order's line"_s, 1, 10000, 0, 0));
    const QList<OrderLineFields> firstLines = m_store->DatabaseReadOrderDetails(first);
    const QList<OrderLineFields> secondLines = m_store->DatabaseReadOrderDetails(second);
    QCOMPARE(firstLines.size(), 1);
    QCOMPARE(secondLines.size(), 1);
    QCOMPARE(firstLines.first().description, u"first order's line"_s);
    QCOMPARE(secondLines.first().description, u"second order's line"_s);
}

void TestOrdersStore::failedAddLeavesNeitherRowNorTable_data()
{
    QTest::addColumn<QString>("paymentMode");
    QTest::addColumn<bool>("tableOfNextIdExists");
    QTest::addColumn<QString>("error");
    // Two failure points: the lines table for the next ID already exists, or the order row itself
    // is rejected because the payment mode is too long. In both cases the add must leave no order
    // row behind.
    QTest::newRow("lines table already there") << u"Cash"_s << true << u"There is already an object named"_s;
    QTest::newRow("payment mode too long") << QString(256, u'x') << false
                                           << u"String or binary data would be truncated."_s;
}

void TestOrdersStore::failedAddLeavesNeitherRowNorTable()
{
    QFETCH(QString, paymentMode);
    QFETCH(bool, tableOfNextIdExists);
    QFETCH(QString, error);
    const qint32 existing = m_store->DatabaseAddOrder(fixtureOrders().first().values);
    // The fresh database gives the next order the ID existing + 1, so a table created under that
    // name makes the store's own table creation collide.
    if (tableOfNextIdExists) {
        // A leftover table with the name the next order's lines table gets.
        ExecuteStatement(*m_holder, SchemaStatements::createOrderDetails(existing + 1));
        // A line in the leftover table lets the end of the test prove that the failed add neither
        // dropped nor emptied a table it did not create.
        m_store->DatabaseAddOrderDetail(existing + 1, line(9, u"leftover"_s, 1, 10000, 0, 0));
    }
    OrderValues order = fixtureOrders().first().values;
    order.PaymentMode = paymentMode;
    try {
        m_store->DatabaseAddOrder(order);
        QFAIL("the add passed");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    // Only the first order remains; the rejected add left no row, so the next ID still has
    // customer 0.
    QCOMPARE(orderCount(), 1);
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(existing + 1), 0);
    // The leftover table survives in the first case, and in the second case no table was created
    // for an add that failed.
    QCOMPARE(tableExists(existing + 1), tableOfNextIdExists);
    if (tableOfNextIdExists)
        QCOMPARE(m_store->DatabaseReadOrderDetails(existing + 1).first().description, u"leftover"_s);
}

void TestOrdersStore::updateChangesTheRowAndReportsAMissingOne()
{
    addFixtureOrders();
    const qint32 id = m_ids.at('A');
    // Every field differs from order A, so each comparison below proves that field was written.
    const OrderValues changed{9, 4, at(5, 1, QTime(8, 30)), at(5, 2), at(5, 3, QTime(17, 45, 30)), u"PayPal"_s, true,
                              u"moved to customer 9"_s};
    QVERIFY(m_store->DatabaseUpdateOrder(id, changed));
    const std::optional<OrderValues> stored = m_store->DatabaseGetOrder(id);
    QVERIFY(stored);
    QCOMPARE(stored->CustomerID, 9);
    QCOMPARE(stored->Quantity, 4);
    QCOMPARE(stored->OrderDate, changed.OrderDate);
    QCOMPARE(stored->DueDate, changed.DueDate);
    QCOMPARE(stored->PaymentDate, changed.PaymentDate);
    QCOMPARE(stored->PaymentMode, u"PayPal"_s);
    QCOMPARE(stored->Completed, true);
    QCOMPARE(stored->Comments, changed.Comments);
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(id), 9);
    // The other orders are untouched.
    QCOMPARE(m_store->DatabaseGetOrder(m_ids.at('B'))->Comments, u"prints"_s);

    // Updating an ID that no order has returns false and must not insert a row.
    QVERIFY(!m_store->DatabaseUpdateOrder(999, changed));
    QCOMPARE(orderCount(), fixtureOrders().size());
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(999), 0);
}

void TestOrdersStore::deleteOfAnOrderWithoutLinesTable()
{
    addFixtureOrders();
    const qint32 id = m_ids.at('B');
    // Drops the lines table behind the store's back to check that deleting the order still works
    // without it.
    ExecuteStatement(*m_holder, {u"DROP TABLE \""_s + OrderDetailsTableName(id) + u"\""_s});
    m_store->DatabaseDeleteOrder(id);
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(id), 0);
    QCOMPARE(orderCount(), fixtureOrders().size() - 1);

    // An ID that no order has changes nothing, without error.
    m_store->DatabaseDeleteOrder(999);
    QCOMPARE(orderCount(), fixtureOrders().size() - 1);
}

void TestOrdersStore::listsByEveryCriterion_data()
{
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    // The status is mapped to an optional bool in listsByEveryCriterion; -1 means no status
    // filter.
    QTest::addColumn<int>("status"); // -1 none, 0 pending, 1 completed
    QTest::addColumn<QString>("expected");

    const QDateTime none;
    QTest::newRow("all orders") << ListKind::All << 0 << none << none << -1 << u"ABCDE"_s;
    QTest::newRow("customer") << ListKind::Customer << 1 << none << none << -1 << u"AB"_s;
    QTest::newRow("customer, completed") << ListKind::Customer << 1 << none << none << 1 << u"B"_s;
    QTest::newRow("customer, pending") << ListKind::Customer << 2 << none << none << 0 << u"D"_s;
    QTest::newRow("customer without orders") << ListKind::Customer << 4 << none << none << -1 << QString();
    // Midnight and the last moment of March 4 both fall inside the whole day, so A and B match.
    QTest::newRow("order date, one whole day") << ListKind::OrderDate << 0 << StartOfDay(QDate(2024, 3, 4))
                                               << EndOfDay(QDate(2024, 3, 4)) << -1 << u"AB"_s;
    // From March 3 to 5, A and D are pending while B and C are completed and drop out.
    QTest::newRow("order date, pending") << ListKind::OrderDate << 0 << StartOfDay(QDate(2024, 3, 3))
                                         << EndOfDay(QDate(2024, 3, 5)) << 0 << u"AD"_s;
    QTest::newRow("order date, completed") << ListKind::OrderDate << 0 << StartOfDay(QDate(2024, 3, 1))
                                           << EndOfDay(QDate(2024, 3, 31)) << 1 << u"BC"_s;
    // A lies one millisecond before the start and is excluded, while E at exactly 10:00 on April 1
    // equals the end and is included, so both bounds are compared as given and the end is
    // inclusive.
    QTest::newRow("order date, bounds as given") << ListKind::OrderDate << 0 << at(3, 4, QTime(0, 0, 0, 1))
                                                 << at(4, 1, QTime(10, 0)) << -1 << u"BCE"_s;
    // A (March 11, 12:00), B (March 12) and C (March 11) are due in the week; D, due March 20, is
    // not. Only A of those three is pending.
    QTest::newRow("due date, a week") << ListKind::DueDate << 0 << StartOfDay(QDate(2024, 3, 11))
                                      << StartOfDay(QDate(2024, 3, 18)) << -1 << u"ABC"_s;
    QTest::newRow("due date, pending") << ListKind::DueDate << 0 << StartOfDay(QDate(2024, 3, 11))
                                       << StartOfDay(QDate(2024, 3, 18)) << 0 << u"A"_s;
}

void TestOrdersStore::listsByEveryCriterion()
{
    QFETCH(ListKind, kind);
    QFETCH(int, customer);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, status);
    QFETCH(QString, expected);
    addFixtureOrders();
    // Example: status 1 gives true, 0 gives false, -1 gives nullopt, which means no status filter.
    const std::optional<bool> completed = status < 0 ? std::nullopt : std::optional<bool>(status == 1);

    ListRows rows;
    switch (kind) {
    case ListKind::All:
        m_store->DatabaseLoadAllOrders(rows);
        break;
    case ListKind::Customer:
        m_store->DatabaseLoadCustomerOrders(customer, completed, rows);
        break;
    case ListKind::OrderDate:
        m_store->DatabaseLoadOrdersByOrderDate(start, end, completed, rows);
        break;
    case ListKind::DueDate:
        m_store->DatabaseLoadOrdersByDueDate(start, end, completed, rows);
        break;
    }
    // Compared as an ordered list, so the rows must come in the order the fixture orders were
    // added.
    QCOMPARE(rows.column(OrdersID), idsOf(expected));
    QCOMPARE(rows.progressText(), u"Loading orders list..."_s);
}

void TestOrdersStore::listRowHoldsTheOrdersTexts()
{
    addFixtureOrders();
    ListRows rows;
    // A search by order ID alone gives the single row of B, which is checked column by column
    // below.
    m_store->DatabaseSearchOrders({.OrderID = m_ids.at('B')}, rows);
    QCOMPARE(rows.rows().size(), 1);
    const QLocale locale;
    // Columns run customer, order ID, quantity, the three dates as short texts, payment mode,
    // "Yes" for a completed order, and comments.
    QCOMPARE(rows.rows().first(), (QStringList{u"1"_s, idsOf(u"B"_s).first(), u"2"_s,
                                               FormatDateTimeShort(at(3, 4, lastMoment), locale),
                                               FormatDateTimeShort(at(3, 12), locale),
                                               FormatDateTimeShort(at(3, 18, lastMoment), locale), u"Check"_s,
                                               u"Yes"_s, u"prints"_s}));
    // Without the time at midnight.
    QCOMPARE(rows.rows().first().at(OrdersDueDate), u"3/12/2024"_s);
    QCOMPARE(rows.rows().first().at(OrdersOrderDate), u"3/4/2024 11:59:59 PM"_s);
}

void TestOrdersStore::searchByEveryCriterion_data()
{
    QTest::addColumn<OrderSearchCriteria>("criteria");
    QTest::addColumn<QString>("expected");

    QTest::newRow("customer") << OrderSearchCriteria{.CustomerID = 2} << u"CD"_s;
    QTest::newRow("quantity") << OrderSearchCriteria{.Quantity = 2} << u"BE"_s;
    // Any time on March 4 matches the whole day, so 15:00 finds A at midnight and B at its last
    // moment.
    QTest::newRow("order date: its whole day")
        << OrderSearchCriteria{.OrderDate = at(3, 4, QTime(15, 0))} << u"AB"_s;
    QTest::newRow("due date: its whole day") << OrderSearchCriteria{.DueDate = at(3, 11, QTime(23, 0))} << u"AC"_s;
    // Payment dates on March 18 are 09:00 for A and the last moment for B; both match a midnight
    // criterion, so the payment date also matches its whole day.
    QTest::newRow("payment date alone") << OrderSearchCriteria{.PaymentDate = at(3, 18)} << u"AB"_s;
    // "CASH" matches "Cash" in A and C and "cash" in E.
    QTest::newRow("payment mode, any letter case") << OrderSearchCriteria{.PaymentMode = u"CASH"_s} << u"ACE"_s;
    QTest::newRow("completed") << OrderSearchCriteria{.Completed = true} << u"BC"_s;
    QTest::newRow("pending") << OrderSearchCriteria{.Completed = false} << u"ADE"_s;
    // A substring match ignoring letter case: "Foto album" and "studio-FOTO session" both contain
    // it, while D, with no comment, does not.
    QTest::newRow("comments contain foto") << OrderSearchCriteria{.Comments = u"foto"_s} << u"AC"_s;
    QTest::newRow("customer and status") << OrderSearchCriteria{.CustomerID = 1, .Completed = false} << u"A"_s;
    // Every field is set and they are combined, so only C, which fits each of them, matches.
    QTest::newRow("all at once")
        << OrderSearchCriteria{.CustomerID = 2, .Quantity = 1, .OrderDate = at(3, 5), .DueDate = at(3, 11),
                               .PaymentDate = at(3, 19), .PaymentMode = u"Cash"_s, .Completed = true,
                               .Comments = u"session"_s}
        << u"C"_s;
    QTest::newRow("nothing matches") << OrderSearchCriteria{.CustomerID = 3, .Completed = true} << QString();
}

void TestOrdersStore::searchByEveryCriterion()
{
    QFETCH(OrderSearchCriteria, criteria);
    QFETCH(QString, expected);
    addFixtureOrders();
    ListRows rows;
    // The search returns true only when it found rows, so the empty expectation also expects
    // false.
    QCOMPARE(m_store->DatabaseSearchOrders(criteria, rows), !expected.isEmpty());
    QCOMPARE(rows.column(OrdersID), idsOf(expected));

    // The order's own ID alone.
    if (!expected.isEmpty()) {
        const qint32 id = m_ids.at(expected.back().toLatin1());
        QVERIFY(m_store->DatabaseSearchOrders({.OrderID = id}, rows));
        QCOMPARE(rows.column(OrdersID), QStringList{QString::number(id)});
    }
}

void TestOrdersStore::searchWithoutCriterionIsRefused()
{
    addFixtureOrders();
    ListRows rows;
    // Fills the list first, so that the refused search can be shown to leave all five rows in
    // place.
    m_store->DatabaseLoadAllOrders(rows);
    QVERIFY(!HasOrderSearchCriterion({}));
    // Nothing is sent to the server, and the list stays as it was.
    QVERIFY(!m_store->DatabaseSearchOrders({}, rows));
    QCOMPARE(rows.rows().size(), fixtureOrders().size());
    // Each criterion alone is one.
    for (const OrderSearchCriteria &one :
         {OrderSearchCriteria{.OrderID = 1}, OrderSearchCriteria{.CustomerID = 1}, OrderSearchCriteria{.Quantity = 1},
          OrderSearchCriteria{.OrderDate = at(3, 5)}, OrderSearchCriteria{.DueDate = at(3, 5)},
          OrderSearchCriteria{.PaymentDate = at(3, 5)}, OrderSearchCriteria{.PaymentMode = QString()},
          OrderSearchCriteria{.Completed = false}, OrderSearchCriteria{.Comments = u"a"_s}})
        QVERIFY(HasOrderSearchCriterion(one));
}

void TestOrdersStore::customerOfOrder()
{
    addFixtureOrders();
    for (const FixtureOrder &order : fixtureOrders())
        QCOMPARE(m_store->DatabaseGetOrderCustomerID(m_ids.at(order.letter)), order.values.CustomerID);
    // A deleted order has no customer any more.
    OrderValues deleted = fixtureOrders().first().values;
    deleted.CustomerID = 7;
    const qint32 deletedId = m_store->DatabaseAddOrder(deleted);
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(deletedId), 7);
    m_store->DatabaseDeleteOrder(deletedId);
    QCOMPARE(m_store->DatabaseGetOrderCustomerID(deletedId), 0);
}

void TestOrdersStore::linesAreAddedPricedChangedAndDeleted()
{
    addFixtureOrders();
    const qint32 id = m_ids.at('A');
    // Album: 3 pieces at 14.49 with 27 % VAT and 10 % discount.
    m_store->DatabaseAddOrderDetail(id, line(5, u"Album 13x18"_s, 3, 144900, 27, 10));
    m_store->DatabaseAddOrderDetail(id, line(12, u"Print 10x15"_s, 20, 2000, 0, 0));
    // Another order's lines are its own.
    m_store->DatabaseAddOrderDetail(m_ids.at('B'), line(5, u"Album 13x18"_s, 1, 144900, 27, 0));

    ListRows rows;
    m_store->DatabaseLoadOrderDetails(id, rows);
    // Lines come back in the order they were added.
    QCOMPARE(rows.column(OrderDetailsType), (QStringList{u"5"_s, u"12"_s}));
    QCOMPARE(rows.progressText(), u"Loading order's details list..."_s);
    const QStringList album = rows.rows().first();
    QCOMPARE(album.size(), int(OrderDetailsColumnCount));
    QCOMPARE(album.at(OrderDetailsDescription), u"Album 13x18"_s);
    QCOMPARE(album.at(OrderDetailsUnit), u"piece"_s);
    QCOMPARE(album.at(OrderDetailsQuantity), u"3"_s);
    // 144900 ten-thousandths shown as 14.49, without trailing zeros.
    QCOMPARE(album.at(OrderDetailsPrice), u"14.49"_s);
    QCOMPARE(album.at(OrderDetailsVATPercent), u"27"_s);
    QCOMPARE(album.at(OrderDetailsDiscountPercent), u"10"_s);
    QCOMPARE(album.at(OrderDetailsComments), u"note Album 13x18"_s);

    // Lines are matched by type, so this changes the type 5 album line and leaves the type 12 line
    // alone.
    QVERIFY(m_store->DatabaseUpdateOrderDetail(id, line(5, u"Album 15x20"_s, 5, 149900, 5.5, 0)));
    const QList<OrderLineFields> updated = m_store->DatabaseReadOrderDetails(id);
    QCOMPARE(updated.first().description, u"Album 15x20"_s);
    QCOMPARE(updated.first().quantity, 5);
    QCOMPARE(updated.first().price, Money::fromTenThousandths(149900));
    QCOMPARE(updated.first().vatPercent, 5.5);
    // A discount written as 0 reads back as a present 0, not as nullopt; compare
    // lineWithNullDiscountFromOtherTools.
    QCOMPARE(updated.first().discountPercent, std::optional<double>(0));
    QCOMPARE(updated.at(1).description, u"Print 10x15"_s);
    QCOMPARE(m_store->DatabaseReadOrderDetails(m_ids.at('B')).first().quantity, 1);

    // Deletes by type; only the type 12 line of A remains and B keeps its line.
    m_store->DatabaseDeleteOrderDetail(id, 5);
    m_store->DatabaseLoadOrderDetails(id, rows);
    QCOMPARE(rows.column(OrderDetailsType), QStringList{u"12"_s});
    QCOMPARE(m_store->DatabaseReadOrderDetails(m_ids.at('B')).size(), 1);
}

void TestOrdersStore::pricedLineRowsFollowTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    // Worked for 3 pieces at 14.49 with 27 % VAT and 10 % discount: subtotal 3 × 14.49 = 43.47;
    // VAT per item 14.49 × 0.27 = 3.9123; total VAT 11.7369; with VAT 55.2069; discounted price
    // 14.49 × 0.9 = 13.041; its VAT 3.52107; discounted subtotal 39.123; its VAT 10.56321; with
    // VAT 49.68621.
    QTest::addColumn<QStringList>("computed"); // Subtotal .. Subtotal with VAT and Discount
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringList{u"43.47"_s, u"3.9123"_s, u"11.7369"_s, u"55.2069"_s, u"13.041"_s,
                                          u"3.52107"_s, u"39.123"_s, u"10.56321"_s, u"49.68621"_s};
    // The same amounts as above; only the decimal separator differs.
    QTest::newRow("hu_HU") << QLocale(QLocale::Hungarian, QLocale::Hungary)
                           << QStringList{u"43,47"_s, u"3,9123"_s, u"11,7369"_s, u"55,2069"_s, u"13,041"_s,
                                          u"3,52107"_s, u"39,123"_s, u"10,56321"_s, u"49,68621"_s};
}

void TestOrdersStore::pricedLineRowsFollowTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, computed);
    // Set before the store reads anything, since the list texts use the default locale at load
    // time; cleanup sets it back.
    QLocale::setDefault(locale);
    const qint32 id = m_store->DatabaseAddOrder(fixtureOrders().first().values);
    m_store->DatabaseAddOrderDetail(id, line(5, u"Album"_s, 3, 144900, 27, 10));
    ListRows rows;
    m_store->DatabaseLoadOrderDetails(id, rows);
    const QStringList row = rows.rows().first();
    // The price column also uses the locale's decimal separator.
    QCOMPARE(row.at(OrderDetailsPrice), locale.decimalPoint() == u","_s ? u"14,49"_s : u"14.49"_s);
    const QStringList shown{row.at(OrderDetailsSubtotal),
                            row.at(OrderDetailsVATValuePerItem),
                            row.at(OrderDetailsTotalVATValue),
                            row.at(OrderDetailsSubtotalWithVAT),
                            row.at(OrderDetailsPriceWithDiscount),
                            row.at(OrderDetailsVATValuePerItemWithDiscount),
                            row.at(OrderDetailsSubtotalWithDiscount),
                            row.at(OrderDetailsTotalVATValueWithDiscount),
                            row.at(OrderDetailsSubtotalWithVATAndDiscount)};
    QCOMPARE(shown, computed);
}

void TestOrdersStore::lineWithNullDiscountFromOtherTools()
{
    const qint32 id = m_store->DatabaseAddOrder(fixtureOrders().first().values);
    // Inserts a line with no Discount column, so the server stores NULL there, as a line written
    // by another tool would have.
    ExecuteStatement(*m_holder,
                     {u"INSERT INTO \""_s + OrderDetailsTableName(id) + u"\""_s,
                      u"(Type, Description, Unit, Quantity, Price, VAT) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT)"_s},
                     {Parameter::wideString(u"ItemType"_s, u"3"_s), Parameter::wideString(u"Description"_s, u"x"_s),
                      Parameter::wideString(u"ItemUnit"_s, QString()), Parameter::integer(u"Quantity"_s, 2),
                      Parameter::currency(u"Price"_s, 100000), Parameter::floating(u"VAT"_s, 20)});
    ListRows rows;
    m_store->DatabaseLoadOrderDetails(id, rows);
    const QStringList row = rows.rows().first();
    // A NULL discount is shown as an empty text, and the discounted subtotal falls back to the
    // plain subtotal.
    QCOMPARE(row.at(OrderDetailsDiscountPercent), QString());
    QCOMPARE(row.at(OrderDetailsSubtotalWithDiscount), row.at(OrderDetailsSubtotal));
    QCOMPARE(m_store->DatabaseReadOrderDetails(id).first().discountPercent, std::nullopt);
}

void TestOrdersStore::updateChangesEveryLineOfTheTypeOrReportsNone()
{
    const qint32 id = m_store->DatabaseAddOrder(fixtureOrders().first().values);
    // Two lines of one type, as another tool could have written them.
    m_store->DatabaseAddOrderDetail(id, line(5, u"a"_s, 1, 10000, 0, 0));
    m_store->DatabaseAddOrderDetail(id, line(5, u"b"_s, 2, 10000, 0, 0));
    m_store->DatabaseAddOrderDetail(id, line(6, u"c"_s, 3, 10000, 0, 0));
    QVERIFY(m_store->DatabaseUpdateOrderDetail(id, line(5, u"changed"_s, 7, 20000, 0, 0)));
    QStringList descriptions;
    for (const OrderLineFields &stored : m_store->DatabaseReadOrderDetails(id))
        descriptions.append(stored.description + u'/' + QString::number(stored.quantity));
    // Both type 5 lines were changed and kept their places, and the type 6 line is untouched.
    QCOMPARE(descriptions, (QStringList{u"changed/7"_s, u"changed/7"_s, u"c/3"_s}));

    // No line has type 8, so the update returns false and changes nothing.
    QVERIFY(!m_store->DatabaseUpdateOrderDetail(id, line(8, u"nothing"_s, 1, 10000, 0, 0)));
    QCOMPARE(m_store->DatabaseReadOrderDetails(id).size(), 3);
}

void TestOrdersStore::missingLinesTableKeepsThePreviousList()
{
    addFixtureOrders();
    const qint32 id = m_ids.at('A');
    m_store->DatabaseAddOrderDetail(id, line(5, u"Album"_s, 1, 10000, 0, 0));
    ListRows rows;
    m_store->DatabaseLoadOrderDetails(id, rows);
    // Drops the table after a successful load, so the next load fails on a list that already holds
    // one row.
    ExecuteStatement(*m_holder, {u"DROP TABLE \""_s + OrderDetailsTableName(id) + u"\""_s});
    try {
        m_store->DatabaseLoadOrderDetails(id, rows);
        QFAIL("reading a missing lines table passed");
    } catch (const DatabaseError &e) {
        // The store passes on the server's message unchanged.
        QCOMPARE(e.message(), u"Invalid object name '"_s + OrderDetailsTableName(id) + u"'."_s);
    }
    // The failed load left the earlier list in place instead of clearing it.
    QCOMPARE(rows.column(OrderDetailsDescription), QStringList{u"Album"_s});
    // The failed query must still have been closed.
    QVERIFY(m_holder->isIdle());
}

// Two copies of the program add identical orders at the same time; each
// copy gets the ID of its own insert, so every line lands in its own order.
void TestOrdersStore::twoProgramCopiesAddingAtOnce()
{
    // Each copy adds this many orders, so two copies give 80 rows in the database.
    constexpr int perCopy = 40;
    // The worker program is looked for next to the test binary; it is given the database name, a
    // mark and the count.
    const QString worker = QCoreApplication::applicationDirPath() + u"/orders_add_worker"_s;
    QVERIFY2(QFile::exists(worker), qPrintable(worker));
    QProcess copies[2];
    const QString marks[2] = {u"left"_s, u"right"_s};
    for (int i = 0; i < 2; ++i)
        copies[i].start(worker, {m_settings.databaseName(), marks[i], QString::number(perCopy)});
    std::map<qint32, QString> markOfOrder;
    for (QProcess &copy : copies) {
        // Waits up to two minutes for each copy.
        QVERIFY(copy.waitForFinished(120000));
        QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
        // Each copy prints one "ID mark" line per order it added.
        const QStringList lines = QString::fromUtf8(copy.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), perCopy);
        for (const QString &printed : lines) {
            const QStringList parts = printed.split(u' ');
            // An ID reported by both copies, or twice by one copy, fails here.
            QVERIFY2(markOfOrder.emplace(parts.at(0).toInt(), parts.at(1)).second, "an ID was given twice");
        }
    }
    QCOMPARE(orderCount(), 2 * perCopy);
    // Each order has exactly one line and its description is the mark of the copy that reported
    // the order, so no copy wrote a line to another copy's order.
    for (const auto &[id, mark] : markOfOrder) {
        const QList<OrderLineFields> lines = m_store->DatabaseReadOrderDetails(id);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().description, mark);
    }
}

KALVORA_TEST_GUILESS_MAIN(TestOrdersStore)
#include "tst_OrdersStore.moc"
