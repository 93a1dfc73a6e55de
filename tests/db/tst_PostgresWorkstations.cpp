/*
 * Runs workstation_worker processes against one database on a throw-away PostgreSQL server and
 * checks, through this program's own stores, what they leave behind. initTestCase starts the
 * server once, makes a password login for the copies and points the shared settings at it over
 * TCP; init creates a fresh numbered database for every test and data row and clears the record of
 * what was added. Workers report on standard output one fact per line, each starting with a word
 * such as customer, order or listed-customer. readAdded turns those lines into m_customers and
 * m_orders, which checkRowsAsWritten and checkListing compare with the stored rows and with each
 * copy's listing. Other tests run one worker for a single step, such as deleting a customer or an
 * order, and check what this process's later calls do.
 */
#include "PostgresTestServer.h"
#include "TestEnvironment.h"
#include "WorkstationRecords.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <array>
#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// How long the two program copies add records at the same time.
constexpr int addingSeconds = 30;

// The mark each copy writes into its records, indexed like the copies array; readAdded,
// checkListing and the order-ID range check use it to tell the copies apart.
const std::array<QString, 2> marks{u"left"_s, u"right"_s};

// What one program copy said it added.
struct Added {
    QString mark;
    // Which of the copy's adding rounds made the record; with the mark it selects the expected
    // values from WorkstationRecords.
    int round = 0;
    qint32 customerId = 0; // of an order
};

// "missing: …; unexpected: …" of two lists compared as sets of lines, empty
// when they hold the same lines.
QString differenceOf(const QStringList &expected, const QStringList &actual)
{
    // Sets drop duplicates and order, so a line listed twice shows only as actual.size() differing
    // from its set's size: ["a", "a", "b"] against ["a", "b"] gives just "a line was listed twice;
    // ".
    const QSet<QString> expectedSet(expected.cbegin(), expected.cend());
    const QSet<QString> actualSet(actual.cbegin(), actual.cend());
    QStringList missing = QSet<QString>(expectedSet).subtract(actualSet).values();
    QStringList unexpected = QSet<QString>(actualSet).subtract(expectedSet).values();
    QString text;
    if (actual.size() != actualSet.size())
        text += u"a line was listed twice; "_s;
    // At most five lines of each kind are named, after their full count, to keep the failure
    // message short.
    if (!missing.isEmpty())
        text += u"missing %1: %2; "_s.arg(missing.size()).arg(missing.mid(0, 5).join(u", "_s));
    if (!unexpected.isEmpty())
        text += u"unexpected %1: %2"_s.arg(unexpected.size()).arg(unexpected.mid(0, 5).join(u", "_s));
    return text;
}

// Each line "<word> <rest>" yields <rest>; the space after the word means only that exact word
// matches, so "order 12 left 3 7" gives "12 left 3 7" for "order" while "orders …" gives nothing.
QStringList linesStartingWith(const QByteArray &output, const QString &word)
{
    QStringList found;
    const QString prefix = word + u' ';
    for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix))
            found.append(line.mid(prefix.size()));
    }
    return found;
}

} // namespace

// Two program copies on two workstations sharing one database on a
// PostgreSQL server: each is a process of its own with its own
// connections, working through the program's stores.
class TestPostgresWorkstations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void twoCopiesAddAtOnce();
    void updateOfCustomerDeletedByTheOtherCopy_data();
    void updateOfCustomerDeletedByTheOtherCopy();
    void orderDeletedByTheOtherCopy();
    void firstOrdersOfTwoCopiesAtOnce();

private:
    // The worker program is looked for next to the test binary; initTestCase fails at once if it
    // is not there.
    QString worker() const { return QCoreApplication::applicationDirPath() + u"/workstation_worker"_s; }
    QStringList workerArguments(const QString &mode) const
    {
        // Every worker gets the mode first, then the TCP connection string and the database the
        // current test made; callers append the mode's own arguments.
        return {mode, m_settings.connectionString(), m_settings.databaseName()};
    }
    void runOtherCopy(const QString &mode, const QString &argument, const QByteArray &lastLine = "deleted");
    void readAdded(const QByteArray &output, const QString &mark);
    void checkRowsAsWritten();
    void checkListing(const QByteArray &output, const QString &mark);
    qsizetype rowCount(const QString &table);
    int linesTableCount();

    PostgresTestServer m_server;
    // Starts with only the computer name; initTestCase and init then fill in connection string,
    // data folder and database name.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Made once in initTestCase and used for every test's database creation and queries; cleanup
    // requires it to be idle after each test.
    std::unique_ptr<DatabaseHolder> m_holder;
    // Keyed by the ID a copy reported for the record; readAdded fails on an ID reported twice.
    std::map<qint32, Added> m_customers;
    std::map<qint32, Added> m_orders;
    // Numbers the databases Workstations1, Workstations2 and so on, one per test function and data
    // row, so no test sees another's records.
    int m_databaseCounter = 0;
};

void TestPostgresWorkstations::initTestCase()
{
    QVERIFY2(QFile::exists(worker()), qPrintable(worker()));
    // One server serves the whole class; each test's database lives in it.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    // Every copy logs in over the network as the studio's own login, which
    // also owns the databases it creates.
    const auto login = m_server.runSql(u"CREATE ROLE studio LOGIN CREATEDB PASSWORD 'front desk 7';"_s);
    QVERIFY2(login.ok, qPrintable(login.errorOutput));
    // The copies log in over TCP with a password, as a workstation elsewhere on the network would,
    // not over the socket as the superuser.
    m_settings.setConnectionString(m_server.tcpConnectionString(u"studio"_s, u"front desk 7"_s));
    // The data folder only feeds the file path init passes to CreateProgramDatabase.
    m_settings.setDataFolder(QDir::homePath() + u"/Kalvora Data/"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
}

void TestPostgresWorkstations::init()
{
    const QString name = u"Workstations"_s + QString::number(++m_databaseCounter);
    // A new database for each test means rowCount and the listings count only this test's records.
    CreateProgramDatabase(*m_holder, name, m_settings.dataFolder() + name + u".mdf"_s, 5);
    m_settings.setDatabaseName(name);
    m_customers.clear();
    m_orders.clear();
}

void TestPostgresWorkstations::cleanup()
{
    // Fails a test that leaves a query or unit of work open on the shared holder, before it can
    // spill into the next test.
    QVERIFY(m_holder->isIdle());
}

qsizetype TestPostgresWorkstations::rowCount(const QString &table)
{
    // Reads every row through the program's own query path and counts them on this side.
    return OpenQuery(*m_holder, {u"SELECT * FROM "_s + table}).rowCount();
}

// The lines tables in the database: the numbers in the registry of the
// stored table that keeps them, and any real table of the name.
int TestPostgresWorkstations::linesTableCount()
{
    const QString database = m_settings.databaseName().toLower();
    const auto real = m_server.runSql(
        u"SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename LIKE 'orderdetails%';"_s, database);
    const auto registry = m_server.runSql(u"SELECT to_regclass('kv_tables_orderdetails') IS NOT NULL;"_s, database);
    // -1 marks a count that could not be read, which never equals a number of orders.
    if (!real.ok || !registry.ok)
        return -1;
    int count = real.output.trimmed().toInt();
    // The boolean comes back as the text "t"; only then does the registry table exist and get
    // counted: 0 real tables plus 3 registry rows gives 3.
    if (registry.output.trimmed() == u"t") {
        const auto made = m_server.runSql(u"SELECT count(*) FROM kv_tables_orderdetails;"_s, database);
        // A failed read of the registry subtracts 1000, pushing the total far below any real count
        // so the comparison fails.
        count += made.ok ? made.output.trimmed().toInt() : -1000;
    }
    return count;
}

// The other copy does one thing (deletes a record, adds an order), and is
// done.
void TestPostgresWorkstations::runOtherCopy(const QString &mode, const QString &argument, const QByteArray &lastLine)
{
    QProcess other;
    // The worker gets mode, connection string and database name, then the one argument of the
    // step, such as the record's ID.
    other.start(worker(), workerArguments(mode) << argument);
    QVERIFY(other.waitForFinished(60000));
    QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
    // Only the worker's last output line is compared: "deleted" by default, "added" for add-order.
    QCOMPARE(other.readAllStandardOutput().trimmed().split('\n').last(), lastLine);
}

void TestPostgresWorkstations::readAdded(const QByteArray &output, const QString &mark)
{
    int customers = 0;
    for (const QString &line : linesStartingWith(output, u"customer"_s)) {
        // A customer line reads "<id> <mark> <round>": "17 left 3" records customer 17 as round 3
        // of the left copy.
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.value(1), mark);
        // emplace's .second is false when the ID is already in the map, whether the other copy or
        // this one reported it before.
        const bool fresh = m_customers.emplace(parts.at(0).toInt(), Added{mark, parts.at(2).toInt(), 0}).second;
        QVERIFY2(fresh, qPrintable(u"customer ID given twice: "_s + parts.at(0)));
        ++customers;
    }
    int orders = 0;
    for (const QString &line : linesStartingWith(output, u"order"_s)) {
        // An order line adds the customer it belongs to: "<id> <mark> <round> <customerId>".
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.value(1), mark);
        const Added added{mark, parts.at(2).toInt(), parts.at(3).toInt()};
        QVERIFY2(m_orders.emplace(parts.at(0).toInt(), added).second,
                 qPrintable(u"order ID given twice: "_s + parts.at(0)));
        ++orders;
    }
    // Each round adds a customer, then its order; the copy stops between rounds.
    QCOMPARE(orders, customers);
    // A copy that managed fewer than ten rounds in the adding time fails, with its count in the
    // message.
    QVERIFY2(customers >= 10, qPrintable(mark + u" added only "_s + QString::number(customers)));
}

void TestPostgresWorkstations::checkRowsAsWritten()
{
    // Customers are read through a store built from the settings, orders through one on the shared
    // holder, as the program itself reads them.
    CustomersStore customers(m_settings);
    OrdersStore orders(*m_holder);
    for (const auto &[id, added] : m_customers) {
        TCustomerInfo expected = WorkstationRecords::customer(added.mark, added.round);
        // The expected record comes from mark and round; its ID is known only from the copy's
        // report, so it is set here before the comparison.
        expected.ID = id;
        TCustomerInfo stored;
        QVERIFY2(customers.DatabaseGetCustomer(id, stored), qPrintable(u"lost customer "_s + QString::number(id)));
        QCOMPARE(stored, expected);
    }
    for (const auto &[id, added] : m_orders) {
        const OrderValues expected = WorkstationRecords::order(added.mark, added.round, added.customerId);
        const std::optional<OrderValues> stored = orders.DatabaseGetOrder(id);
        QVERIFY2(stored, qPrintable(u"lost order "_s + QString::number(id)));
        QCOMPARE(stored->CustomerID, expected.CustomerID);
        QCOMPARE(stored->Quantity, expected.Quantity);
        QCOMPARE(stored->OrderDate, expected.OrderDate);
        QCOMPARE(stored->DueDate, expected.DueDate);
        QCOMPARE(stored->PaymentDate, expected.PaymentDate);
        QCOMPARE(stored->PaymentMode, expected.PaymentMode);
        QCOMPARE(stored->Completed, expected.Completed);
        QCOMPARE(stored->Comments, expected.Comments);

        // OrderDetails<ID> holds exactly the line its own copy wrote.
        const OrderDetailValues line = WorkstationRecords::line(added.mark, added.round);
        const QList<OrderLineFields> lines = orders.DatabaseReadOrderDetails(id);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().description, line.Description);
        // The lines come back with the item type as text, so the written type is compared as its
        // number in text.
        QCOMPARE(lines.first().type, QString::number(line.ItemType));
        QCOMPARE(lines.first().unit, line.Unit);
        QCOMPARE(lines.first().quantity, line.Quantity);
        QCOMPARE(lines.first().price, line.Price);
        QCOMPARE(lines.first().vatPercent, line.VAT);
        // Discount comes back optional; the line written had one, so it must be present and equal.
        QCOMPARE(lines.first().discountPercent, std::optional<double>(line.Discount));
        QCOMPARE(lines.first().comments, line.Comments);
    }
    // Nothing more than what the copies said they added.
    QCOMPARE(rowCount(u"Customers"_s), qsizetype(m_customers.size()));
    QCOMPARE(rowCount(u"Orders"_s), qsizetype(m_orders.size()));
    // Each order's lines live in a table or registry entry of their own, so the total of these
    // must equal the number of orders.
    QCOMPARE(linesTableCount(), int(m_orders.size()));
}

// The copy listed every customer, order and order line of both copies.
void TestPostgresWorkstations::checkListing(const QByteArray &output, const QString &mark)
{
    QStringList customers;
    // A listed customer reads "<id> <label>", the label being the one WorkstationRecords gives
    // mark and round.
    for (const auto &[id, added] : m_customers)
        customers.append(QString::number(id) + u' ' + WorkstationRecords::label(added.mark, added.round));
    QStringList orders;
    QStringList lines;
    for (const auto &[id, added] : m_orders) {
        const QString label = WorkstationRecords::label(added.mark, added.round);
        // Listed orders read "<id> <customerId> <label>", their lines "<order id> <label>", one
        // line per order.
        orders.append(u"%1 %2 %3"_s.arg(id).arg(added.customerId).arg(label));
        lines.append(QString::number(id) + u' ' + label);
    }
    // Each copy's listing must hold both copies' records, not just its own, since both list after
    // both finished adding.
    const QString customerDifference = differenceOf(customers, linesStartingWith(output, u"listed-customer"_s));
    QVERIFY2(customerDifference.isEmpty(), qPrintable(mark + u" listed customers: "_s + customerDifference));
    const QString orderDifference = differenceOf(orders, linesStartingWith(output, u"listed-order"_s));
    QVERIFY2(orderDifference.isEmpty(), qPrintable(mark + u" listed orders: "_s + orderDifference));
    const QString lineDifference = differenceOf(lines, linesStartingWith(output, u"listed-line"_s));
    QVERIFY2(lineDifference.isEmpty(), qPrintable(mark + u" listed order lines: "_s + lineDifference));
}

void TestPostgresWorkstations::twoCopiesAddAtOnce()
{
    std::array<QProcess, 2> copies;
    std::array<QByteArray, 2> outputs;
    // Both copies start before either is waited on, so their adding runs at the same time for
    // addingSeconds.
    for (std::size_t i = 0; i < copies.size(); ++i)
        copies[i].start(worker(), workerArguments(u"add"_s) << marks[i] << QString::number(addingSeconds));
    // Output is appended as it arrives and kept across reads, since a line can arrive in pieces.
    const auto readAll = [&] {
        for (std::size_t i = 0; i < copies.size(); ++i)
            outputs[i] += copies[i].readAllStandardOutput();
    };
    const auto bothSaid = [&](const QByteArray &line) {
        readAll();
        // A '\n' is put in front so "\nadded\n" also matches when "added" is the very first line.
        return std::all_of(outputs.cbegin(), outputs.cend(),
                           [&](const QByteArray &output) { return QByteArray('\n' + output).contains(line); });
    };
    const auto errors = [&] {
        return QString::fromUtf8(copies[0].readAllStandardError() + copies[1].readAllStandardError());
    };

    // Both add until the time is up, then both list what is there.
    const bool bothAdded = QTest::qWaitFor([&] { return bothSaid("\nadded\n"); }, (addingSeconds + 120) * 1000);
    if (!bothAdded) {
        // The copies are killed before the test fails, so neither keeps running on the database
        // afterwards.
        for (QProcess &copy : copies)
            copy.kill();
    }
    QVERIFY2(bothAdded, qPrintable(errors()));
    // "list" is sent only after both reported "added", so each listing sees both copies' finished
    // work.
    for (QProcess &copy : copies)
        copy.write("list\n");
    QVERIFY(QTest::qWaitFor(
        [&] {
            readAll();
            // Reading inside the wait keeps each copy's output pipe drained while it lists.
            return copies[0].state() == QProcess::NotRunning && copies[1].state() == QProcess::NotRunning;
        },
        300000));
    // A last read takes in output that came between the final poll and the exits.
    readAll();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        QCOMPARE(copies[i].exitStatus(), QProcess::NormalExit);
        QVERIFY2(copies[i].exitCode() == 0,
                 qPrintable(u"the %1 copy ended with exit code %2: %3; its last output: %4"_s.arg(marks[i])
                                .arg(copies[i].exitCode())
                                .arg(QString::fromUtf8(copies[i].readAllStandardError()),
                                     QString::fromUtf8(outputs[i].right(300)))));
    }

    for (std::size_t i = 0; i < copies.size(); ++i) {
        readAdded(outputs[i], marks[i]);
        // A failed QCOMPARE or QVERIFY inside readAdded returns only from readAdded, so the
        // failure is checked here to stop the test.
        if (QTest::currentTestFailed())
            return;
    }
    // The copies really added at the same time: their orders' IDs interleave.
    std::array<std::pair<qint32, qint32>, 2> range{std::pair{INT_MAX, 0}, std::pair{INT_MAX, 0}};
    // Each copy's lowest and highest order ID, starting from INT_MAX and 0 so the first ID sets
    // both.
    for (const auto &[id, added] : m_orders) {
        auto &[lowest, highest] = range[added.mark == marks[0] ? 0 : 1];
        lowest = std::min(lowest, id);
        highest = std::max(highest, id);
    }
    // The ranges must overlap: left 3–81 against right 1–80 passes, while left 1–40 against right
    // 41–80 fails, as one copy would then have added all its orders before the other began.
    QVERIFY(range[0].first < range[1].second && range[1].first < range[0].second);

    checkRowsAsWritten();
    // checkRowsAsWritten's failures return only from it; the listings are checked only on rows
    // found intact.
    if (QTest::currentTestFailed())
        return;
    for (std::size_t i = 0; i < copies.size(); ++i)
        checkListing(outputs[i], marks[i]);
    qInfo("%zu customers and %zu orders added in %d s", m_customers.size(), m_orders.size(), addingSeconds);
}

void TestPostgresWorkstations::updateOfCustomerDeletedByTheOtherCopy_data()
{
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::newRow("deleted by the other copy") << true;
    QTest::newRow("still there") << false;
}

void TestPostgresWorkstations::updateOfCustomerDeletedByTheOtherCopy()
{
    QFETCH(bool, deletedMeanwhile);
    CustomersStore store(m_settings);
    // Two customers are added so the checks after the update can show that the other row stayed as
    // it was.
    const qint32 id = store.DatabaseAddCustomer(WorkstationRecords::customer(u"here"_s, 1));
    const TCustomerInfo neighbour = WorkstationRecords::customer(u"here"_s, 2);
    const qint32 neighbourId = store.DatabaseAddCustomer(neighbour);
    TCustomerInfo shown;
    // shown is the record as this copy read it before the other copy acted.
    QVERIFY(store.DatabaseGetCustomer(id, shown));

    if (deletedMeanwhile) {
        // The other process deletes the customer by ID through its own connection; runOtherCopy's
        // failures return only from it, hence the check after it.
        runOtherCopy(u"delete-customer"_s, QString::number(id));
        if (QTest::currentTestFailed())
            return;
    }

    TCustomerInfo edited = shown;
    edited.Comments = u"changed at this workstation"_s;
    edited.City = u"Elsewhere"_s;
    // The update returns false when the row is already gone, and true when it changed it.
    QCOMPARE(store.DatabaseUpdateCustomer(edited), !deletedMeanwhile);

    TCustomerInfo stored;
    QCOMPARE(store.DatabaseGetCustomer(id, stored), !deletedMeanwhile);
    if (!deletedMeanwhile)
        QCOMPARE(stored, edited);
    // The update neither brings the deleted customer back nor touches another.
    QCOMPARE(rowCount(u"Customers"_s), deletedMeanwhile ? 1 : 2);
    TCustomerInfo other;
    QVERIFY(store.DatabaseGetCustomer(neighbourId, other));
    TCustomerInfo expectedNeighbour = neighbour;
    expectedNeighbour.ID = neighbourId;
    QCOMPARE(other, expectedNeighbour);
}

// This copy shows an order and its lines; the other copy deletes the order,
// and its lines table with it. Whatever this copy does with the order
// then changes nothing and says so.
void TestPostgresWorkstations::orderDeletedByTheOtherCopy()
{
    CustomersStore customers(m_settings);
    const qint32 customerId = customers.DatabaseAddCustomer(WorkstationRecords::customer(u"here"_s, 1));
    OrdersStore orders(*m_holder);
    const OrderValues order = WorkstationRecords::order(u"here"_s, 1, customerId);
    const qint32 id = orders.DatabaseAddOrder(order);
    const OrderDetailValues line = WorkstationRecords::line(u"here"_s, 1);
    orders.DatabaseAddOrderDetail(id, line);
    QCOMPARE(orders.DatabaseReadOrderDetails(id).size(), 1);

    runOtherCopy(u"delete-order"_s, QString::number(id));
    if (QTest::currentTestFailed())
        return;

    // The expected text is SQL Server's wording for a missing object, with the table name
    // OrderDetailsTableName gives the order.
    const QString missingTable = u"Invalid object name '"_s + OrderDetailsTableName(id) + u"'."_s;
    // Runs one step and returns the DatabaseError's message, or an empty string when the step
    // threw nothing.
    const auto failureOf = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const DatabaseError &error) {
            return error.message();
        }
        return QString();
    };
    QCOMPARE(failureOf([&] { orders.DatabaseReadOrderDetails(id); }), missingTable);
    QCOMPARE(failureOf([&] { orders.DatabaseAddOrderDetail(id, line); }), missingTable);
    QCOMPARE(failureOf([&] { orders.DatabaseUpdateOrderDetail(id, line); }), missingTable);
    // Calls on the order itself report the missing row by their return value, while calls on its
    // lines throw.
    QVERIFY(!orders.DatabaseUpdateOrder(id, order));
    QVERIFY(!orders.DatabaseGetOrder(id));
    QCOMPARE(rowCount(u"Orders"_s), 0);
    // 0 means neither a real table nor a registry row is left for the deleted order's lines.
    QCOMPARE(linesTableCount(), 0);
}

// Two copies add the first orders of a new database at once: this copy's
// unit of work began before the other copy made the table that keeps every
// order's lines. Its order's lines table is one of them all the same, where
// the other copies find it, not a table of its own.
void TestPostgresWorkstations::firstOrdersOfTwoCopiesAtOnce()
{
    // The lines table is made for number 1000 directly, with no order row of that number.
    constexpr qint32 order = 1000;
    {
        UnitOfWork unit(*m_holder);
        unit.open({u"SELECT * FROM Orders"_s}); // what the unit sees is fixed from here
        // The other copy adds its order, and with it the shared lines table, while this unit is
        // still open.
        runOtherCopy(u"add-order"_s, u"there"_s, "added");
        if (QTest::currentTestFailed())
            return;
        // Made after the other copy's commit but with the unit's older view, this table must still
        // go to the shared registry.
        unit.execute(SchemaStatements::createOrderDetails(order));
        unit.commit();
    }
    // A line added after the commit lands in the shared rows table under number 1000.
    OrdersStore(*m_holder).DatabaseAddOrderDetail(order, WorkstationRecords::line(u"here"_s, 1));

    const QString database = m_settings.databaseName().toLower();
    const auto count = [&](const QString &query) { return m_server.runSql(query, database).output.trimmed(); };
    // No real orderdetails1000 table, one registry entry and one row for number 1000.
    QCOMPARE(count(u"SELECT count(*) FROM pg_tables WHERE tablename = 'orderdetails1000';"_s), u"0"_s);
    QCOMPARE(count(u"SELECT count(*) FROM kv_tables_orderdetails WHERE number = 1000;"_s), u"1"_s);
    QCOMPARE(count(u"SELECT count(*) FROM kv_rows_orderdetails WHERE kv_number = 1000;"_s), u"1"_s);
    // 2 counts the registry entries of the other copy's order and of number 1000;
    // kv_tables_orderdetails itself does not match 'orderdetails%'.
    QCOMPARE(linesTableCount(), 2);
}

KALVORA_TEST_GUILESS_MAIN(TestPostgresWorkstations)
#include "tst_PostgresWorkstations.moc"
