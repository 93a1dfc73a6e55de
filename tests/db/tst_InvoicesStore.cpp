/*
 * Runs the invoices store against the embedded server, using a new, uniquely named database for
 * each test. initTestCase builds a holder and a store once from m_settings, and init points that
 * settings object at the new database before each test. cleanup requires the store's holder to be
 * idle afterwards. Tests that need data call addFixture, which adds two customers, three orders
 * and five invoices and checks every number returned. These numbers start at 1 only because the
 * database is new, and the search data relies on that.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"

using namespace Qt::Literals::StringLiterals;

// Registered with Qt's meta-type system so a QTest data column can hold search criteria.
Q_DECLARE_METATYPE(InvoiceSearchCriteria)

namespace {

// A time on a day of May 2024, at noon unless another time is given.
QDateTime at(int day, QTime time = QTime(12, 0))
{
    return WallClockDateTime(QDate(2024, 5, day), time);
}

} // namespace

// The invoices store on the real embedded server: the number of the invoice
// just issued, the cancellation rules, the lists with each order's customer,
// the search, the comments and an order's invoicing state.
class TestInvoicesStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void issuedInvoiceGetsItsOwnNumberAmongEqualRows();
    void stornoCancelsOnceAndNeverAStorno_data();
    void stornoCancelsOnceAndNeverAStorno();
    void orderCountsAsInvoicedWhileNormalsOutnumberStornos();
    void listRowsCarryTheOrdersCustomer();
    void listsByIntervalAndType_data();
    void listsByIntervalAndType();
    void searchByEveryCriterion_data();
    void searchByEveryCriterion();
    void commentsUpdateReportsAMissingInvoice();
    void longListReportsProgressText();

private:
    // Orders of Anna (A1, A2) and Bob (B1); invoices 1..5:
    //   1 Normal A1 May 3 12:00, comments "paid cash"
    //   2 Normal A2 May 3 23:59:59.999
    //   3 Storno of 1, May 4 00:00
    //   4 Normal B1 May 6 08:30, comments "Bank"
    //   5 Normal B1 May 10 12:00
    void addFixture();
    // Counts every Invoices row with a raw query, independent of how the store reads.
    qint32 invoiceCount();
    // Returns the invoice number column of each row as text, in listing order.
    QStringList numbers(const ListRows &rows) const { return rows.column(InvoicesNumber); }

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // A second holder used for raw queries, database creation and the orders store; the invoices
    // store keeps its own.
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<InvoicesStore> m_store;
    // Ids of the fixture's customers and orders; they stay 0 until addFixture runs.
    qint32 m_anna = 0, m_bob = 0, m_a1 = 0, m_a2 = 0, m_b1 = 0;
};

void TestInvoicesStore::initTestCase()
{
    // Fixes the default locale, so dates formatted with QLocale() in expected rows do not depend
    // on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    m_store = std::make_unique<InvoicesStore>(m_settings);
}

void TestInvoicesStore::init()
{
    // A unique name gives each test empty tables, with invoice numbers starting at 1.
    const QString name = ServerTestDatabase::uniqueName(u"InvoicesDb"_s);
    m_settings.setDatabaseName(name);
    CreateProgramDatabase(*m_holder, name, m_settings.dataFolder() + name + u".mdf"_s, 5);
}

void TestInvoicesStore::cleanup()
{
    // Runs after every test, including those that checked a refusal.
    QVERIFY(m_store->holder().isIdle());
}

void TestInvoicesStore::addFixture()
{
    CustomersStore customers(m_settings);
    TCustomerInfo anna;
    anna.Name = u"Anna Kovács"_s;
    m_anna = customers.DatabaseAddCustomer(anna);
    TCustomerInfo bob;
    bob.Name = u"Bob Smith"_s;
    m_bob = customers.DatabaseAddCustomer(bob);
    OrdersStore orders(*m_holder);
    // The three orders differ only in their customer; dates, payment text and the other fields are
    // the same.
    auto order = [&](qint32 customer) {
        return orders.DatabaseAddOrder({customer, 1, at(1), at(8), at(8), u"Cash"_s, false, QString()});
    };
    m_a1 = order(m_anna);
    m_a2 = order(m_anna);
    m_b1 = order(m_bob);
    // Invoices come back numbered 1 to 5 in order of issue. std::get throws if the storno is
    // refused, which fails the test.
    QCOMPARE(m_store->DatabaseAddNormalInvoice(m_a1, at(3)), 1);
    // One millisecond before midnight, to probe day edges.
    QCOMPARE(m_store->DatabaseAddNormalInvoice(m_a2, at(3, QTime(23, 59, 59, 999))), 2);
    // The storno of invoice 1 falls exactly at midnight of 4 May and takes number 3.
    QCOMPARE(std::get<qint32>(m_store->DatabaseAddStornoInvoice(1, at(4, QTime(0, 0)))), 3);
    QCOMPARE(m_store->DatabaseAddNormalInvoice(m_b1, at(6, QTime(8, 30))), 4);
    QCOMPARE(m_store->DatabaseAddNormalInvoice(m_b1, at(10)), 5);
    QVERIFY(m_store->DatabaseUpdateInvoiceComments(1, u"paid cash"_s));
    QVERIFY(m_store->DatabaseUpdateInvoiceComments(4, u"Bank"_s));
}

qint32 TestInvoicesStore::invoiceCount()
{
    return OpenQuery(*m_holder, {u"SELECT * FROM Invoices"_s}).rowCount();
}

void TestInvoicesStore::issuedInvoiceGetsItsOwnNumberAmongEqualRows()
{
    // Another program copy issued an invoice for the same order at the same
    // moment; looking the new row up by order and date would find both.
    const QDateTime moment = at(2, QTime(10, 15, 30, 250));
    // A second holder with the same settings writes through its own connection, like another copy
    // of the program.
    DatabaseHolder otherCopy(m_settings);
    // This raw insert takes number 1 for order 9 at exactly the moment the store then uses.
    ExecuteStatement(otherCopy,
                     {u"INSERT INTO Invoices"_s,
                      u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, "
                      u":StornoInvoiceNo)"_s},
                     {Parameter::integer(u"OrderID"_s, 9), Parameter::dateTime(u"InvoiceDate"_s, moment),
                      Parameter::wideString(u"InvoiceType"_s, NormalInvoiceType),
                      Parameter::integer(u"StornoInvoiceNo"_s, 0)});
    // Must be 2, even though row 1 has the same order and date.
    const qint32 mine = m_store->DatabaseAddNormalInvoice(9, moment);
    // Row 1 is changed between the adds; the second add must still report 3.
    ExecuteStatement(otherCopy, {u"UPDATE Invoices SET Comments = :Comments WHERE Number = 1"_s},
                     {Parameter::wideString(u"Comments"_s, u"other copy's"_s)});
    const qint32 second = m_store->DatabaseAddNormalInvoice(9, moment);

    QCOMPARE(mine, 2);
    QCOMPARE(second, 3);
    const std::optional<InvoiceRecord> stored = m_store->DatabaseGetInvoice(mine);
    // The stored row matches to the millisecond, with storno number 0 for a normal invoice. Number
    // 4 was never issued, so its lookup gives nothing.
    QVERIFY(stored);
    QCOMPARE(stored->OrderID, 9);
    QCOMPARE(stored->Date, moment);
    QCOMPARE(stored->Type, NormalInvoiceType);
    QCOMPARE(stored->StornoInvoiceNo, 0);
    QVERIFY(!m_store->DatabaseGetInvoice(4));
}

void TestInvoicesStore::stornoCancelsOnceAndNeverAStorno_data()
{
    QTest::addColumn<qint32>("cancelled");
    QTest::addColumn<QString>("refusal");

    // Invoice 3 cancels invoice 1 (fixture).
    QTest::newRow("normal invoice not cancelled yet") << 2 << QString();
    QTest::newRow("second cancellation of one invoice")
        << 1 << u"Invoice number 1 was already cancelled by Storno invoice number 3."_s;
    QTest::newRow("cancellation of a Storno")
        << 3 << u"Invoice number 3 is a Storno invoice itself; a cancellation cannot be cancelled."_s;
    // A number with no invoice gets a not-found message instead of a rule message.
    QTest::newRow("invoice that does not exist") << 99 << u"Couldn't find invoice with number: 99"_s;
}

void TestInvoicesStore::stornoCancelsOnceAndNeverAStorno()
{
    QFETCH(qint32, cancelled);
    QFETCH(QString, refusal);
    addFixture();
    const qint32 before = invoiceCount();

    // Asked before issuing, StornoRefusalFor must agree with what DatabaseAddStornoInvoice then
    // returns.
    const std::optional<StornoRefusal> asked = m_store->StornoRefusalFor(cancelled);
    const auto issued = m_store->DatabaseAddStornoInvoice(cancelled, at(20));

    if (refusal.isEmpty()) {
        QVERIFY(!asked);
        // The fixture holds 5 rows numbered from 1, so the new storno is number 6.
        QCOMPARE(std::get<qint32>(issued), before + 1);
        const std::optional<InvoiceRecord> storno = m_store->DatabaseGetInvoice(before + 1);
        QVERIFY(storno);
        QCOMPARE(storno->Type, StornoInvoiceType);
        QCOMPARE(storno->StornoInvoiceNo, cancelled);
        // A storno belongs to the same order as the invoice it cancels.
        QCOMPARE(storno->OrderID, m_store->DatabaseGetInvoice(cancelled)->OrderID);
        // And now it is cancelled.
        QVERIFY(m_store->StornoRefusalFor(cancelled));
    } else {
        QVERIFY(asked);
        QCOMPARE(asked->message, refusal);
        QCOMPARE(std::get<StornoRefusal>(issued).message, refusal);
        // A refused storno adds no row.
        QCOMPARE(invoiceCount(), before);
    }
}

// Normal and storno invoices are counted per order, and the order counts as invoiced while normals
// outnumber stornos: 0/0 is not invoiced, 1/0 is, 1/1 is not, 2/1 is again.
void TestInvoicesStore::orderCountsAsInvoicedWhileNormalsOutnumberStornos()
{
    OrdersStore orders(*m_holder);
    const qint32 order = orders.DatabaseAddOrder({1, 1, at(1), at(2), at(2), u"Cash"_s, false, QString()});
    QVERIFY(!m_store->DatabaseOrderInvoicing(order).isActivelyInvoiced());

    const qint32 first = m_store->DatabaseAddNormalInvoice(order, at(2));
    QVERIFY(m_store->DatabaseOrderInvoicing(order).isActivelyInvoiced());
    QVERIFY(std::holds_alternative<qint32>(m_store->DatabaseAddStornoInvoice(first, at(3))));
    const OrderInvoicing cancelled = m_store->DatabaseOrderInvoicing(order);
    QCOMPARE(cancelled.normal, 1);
    QCOMPARE(cancelled.storno, 1);
    QVERIFY(!cancelled.isActivelyInvoiced());

    // Printed again: a new normal invoice makes it count again.
    m_store->DatabaseAddNormalInvoice(order, at(4));
    QVERIFY(m_store->DatabaseOrderInvoicing(order).isActivelyInvoiced());
    // Another order's invoices do not count.
    QCOMPARE(m_store->DatabaseOrderInvoicing(order + 1).normal, 0);
}

void TestInvoicesStore::listRowsCarryTheOrdersCustomer()
{
    addFixture();
    // Bob's order is deleted: its invoices keep listing, with customer 0.
    OrdersStore(*m_holder).DatabaseDeleteOrder(m_b1);
    ListRows rows;
    m_store->DatabaseListAllInvoices(rows);

    QCOMPARE(rows.rows().size(), 5);
    // The time is left out at exactly midnight.
    QVERIFY(!FormatDateTimeShort(at(4, QTime(0, 0)), QLocale()).contains(u':'));
    const QString a1 = QString::number(m_a1);
    // Columns: order, number, customer id, customer name, short date text, type, cancelled invoice
    // number ("0" for a normal invoice), comments.
    QCOMPARE(rows.rows().at(0), (QStringList{a1, u"1"_s, QString::number(m_anna), u"Anna Kovács"_s,
                                             FormatDateTimeShort(at(3), QLocale()), u"Normal"_s,
                                             u"0"_s, u"paid cash"_s}));
    // A storno names the invoice it cancels and lists its own order's customer.
    QCOMPARE(rows.rows().at(2), (QStringList{a1, u"3"_s, QString::number(m_anna), u"Anna Kovács"_s,
                                             FormatDateTimeShort(at(4, QTime(0, 0)), QLocale()), u"Storno"_s, u"1"_s, QString()}));
    // Invoice 4 still lists its order id but shows customer "0" and an empty name.
    QCOMPARE(rows.rows().at(3).mid(0, 4), (QStringList{QString::number(m_b1), u"4"_s, u"0"_s, QString()}));
}

void TestInvoicesStore::listsByIntervalAndType_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    // std::nullopt means any type.
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<QStringList>("expected");

    const QTime last(23, 59, 59, 999);
    const std::optional<QString> any;
    // From 00:00 to 23:59:59.999 takes in invoice 2 at the last millisecond of 3 May.
    QTest::newRow("one day, to its last moment") << at(3, QTime(0, 0)) << at(3, last) << any
                                                 << QStringList{u"1"_s, u"2"_s};
    // Invoice 5, on 10 May, is outside the week.
    QTest::newRow("a week") << at(1, QTime(0, 0)) << at(7, last) << any
                            << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("only stornos") << at(1, QTime(0, 0)) << at(31, last) << std::optional(u"Storno"_s)
                                  << QStringList{u"3"_s};
    // From 4 May, the storno (3) is dropped by type, leaving 4 and 5.
    QTest::newRow("only normal ones") << at(4, QTime(0, 0)) << at(31, last) << std::optional(u"Normal"_s)
                                      << QStringList{u"4"_s, u"5"_s};
    // A type no invoice carries gives an empty list.
    QTest::newRow("a type that no invoice has") << at(1, QTime(0, 0)) << at(31, last)
                                                << std::optional(u"Normalx"_s) << QStringList{};
}

void TestInvoicesStore::listsByIntervalAndType()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(std::optional<QString>, type);
    QFETCH(QStringList, expected);
    addFixture();

    ListRows rows;
    m_store->DatabaseListInvoicesInterval(start, end, type, rows);
    QCOMPARE(numbers(rows), expected);
}

void TestInvoicesStore::searchByEveryCriterion_data()
{
    QTest::addColumn<InvoiceSearchCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");

    // Unlike the expenditures search, empty criteria list every invoice.
    QTest::newRow("no criterion lists all") << InvoiceSearchCriteria{}
                                            << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("number") << InvoiceSearchCriteria{.Number = 4} << QStringList{u"4"_s};
    // Order 1 has invoice 1 and its storno, 3.
    QTest::newRow("order") << InvoiceSearchCriteria{.OrderID = 1} << QStringList{u"1"_s, u"3"_s};
    // Customer 2 is m_bob, whose order has invoices 4 and 5.
    QTest::newRow("customer alone") << InvoiceSearchCriteria{.CustomerID = 2} << QStringList{u"4"_s, u"5"_s};
    QTest::newRow("customer and type") << InvoiceSearchCriteria{.CustomerID = 1, .Type = u"Storno"_s}
                                       << QStringList{u"3"_s};
    QTest::newRow("whole day") << InvoiceSearchCriteria{.Date = QDate(2024, 5, 3)} << QStringList{u"1"_s, u"2"_s};
    // "normal" in lower case still matches the stored "Normal".
    QTest::newRow("type") << InvoiceSearchCriteria{.Type = u"normal"_s}
                          << QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s};
    // Finds the storno that cancels invoice 1.
    QTest::newRow("cancelled number") << InvoiceSearchCriteria{.StornoInvoiceNo = 1} << QStringList{u"3"_s};
    // "a" occurs in "paid cash" and, in any case, in "Bank".
    QTest::newRow("comments anywhere, any case") << InvoiceSearchCriteria{.Comments = u"a"_s}
                                                 << QStringList{u"1"_s, u"4"_s};
    // The underscore stands for any single character, so "B_nk" matches "Bank".
    QTest::newRow("comments as a pattern") << InvoiceSearchCriteria{.Comments = u"B_nk"_s} << QStringList{u"4"_s};
    // Order 3 also has invoice 4, but that one is on 6 May.
    QTest::newRow("criteria together") << InvoiceSearchCriteria{.OrderID = 3, .Date = QDate(2024, 5, 10)}
                                       << QStringList{u"5"_s};
    // Invoice 2 belongs to m_anna's order, so with customer 2 nothing matches.
    QTest::newRow("nothing matches") << InvoiceSearchCriteria{.Number = 2, .CustomerID = 2} << QStringList{};
}

void TestInvoicesStore::searchByEveryCriterion()
{
    QFETCH(InvoiceSearchCriteria, criteria);
    QFETCH(QStringList, expected);
    addFixture();
    // The literal ids in the criteria rows hold only because ids start at 1 in the fresh database.
    QCOMPARE(m_anna, 1);
    QCOMPARE(m_bob, 2);
    QCOMPARE(m_b1, 3);

    ListRows rows;
    // This leftover row must be gone after the search, so the search replaces the list instead of
    // appending to it.
    rows.addRow({u"left from before"_s});
    const bool found = m_store->DatabaseSearchInvoices(criteria, rows);
    // The result is true exactly when some invoice matched.
    QCOMPARE(found, !expected.isEmpty());
    QCOMPARE(numbers(rows), expected);
}

void TestInvoicesStore::commentsUpdateReportsAMissingInvoice()
{
    addFixture();
    QVERIFY(m_store->DatabaseUpdateInvoiceComments(2, u"sent by post"_s));
    // Returns false for a number with no invoice.
    QVERIFY(!m_store->DatabaseUpdateInvoiceComments(77, u"lost"_s));

    const std::optional<InvoiceRecord> updated = m_store->DatabaseGetInvoice(2);
    QCOMPARE(updated->Comments, u"sent by post"_s);
    // The comments are the only thing that changes.
    QCOMPARE(updated->Type, NormalInvoiceType);
    QCOMPARE(updated->OrderID, m_a2);
    QCOMPARE(updated->Date, at(3, QTime(23, 59, 59, 999)));
    QCOMPARE(m_store->DatabaseGetInvoice(1)->Comments, u"paid cash"_s);
    // Updating comments adds no row.
    QCOMPARE(invoiceCount(), 5);
}

void TestInvoicesStore::longListReportsProgressText()
{
    // A long list reads the orders' customers at once: the same customers,
    // and 0 for an order that is gone.
    addFixture();
    OrdersStore(*m_holder).DatabaseDeleteOrder(m_a2);
    // The loop adds 200 invoices: odd i go to m_b1, even i go to the deleted m_a2, so there are
    // 100 of each. Together with the fixture that makes 205 rows.
    for (int i = 0; i < 200; ++i)
        m_store->DatabaseAddNormalInvoice(i % 2 ? m_b1 : m_a2, at(11));
    ListRows rows;
    m_store->DatabaseListAllInvoices(rows);
    QCOMPARE(rows.progressText(), u"Loading invoices list..."_s);
    QCOMPARE(rows.rows().size(), 205);
    for (const QStringList &row : rows.rows()) {
        const qint32 order = row[InvoicesOrderID].toInt();
        // The order deleted above, like any unknown order, must list customer 0 with an empty
        // name.
        const qint32 customer = order == m_a1 ? m_anna : order == m_b1 ? m_bob : 0;
        QCOMPARE(row[InvoicesCustomerID], QString::number(customer));
        QCOMPARE(row[InvoicesCustomerName], customer == m_anna ? u"Anna Kovács"_s
                                            : customer == m_bob ? u"Bob Smith"_s
                                                                : QString());
    }
    // Only Bob's: the customer criterion works the same on a long list.
    QVERIFY(m_store->DatabaseSearchInvoices({.CustomerID = m_bob}, rows));
    // m_bob's rows: fixture invoices 4 and 5 plus the 100 added in the loop.
    QCOMPARE(rows.rows().size(), 102);
}

KALVORA_TEST_GUILESS_MAIN(TestInvoicesStore)
#include "tst_InvoicesStore.moc"
