/*
 * Runs the creation dialog against a PostgreSQL server started for the test, whose connection
 * string is written into the fixture's settings before any showing. Besides the program's own
 * client (read, the stores, DatabaseFrame), the test queries the server's catalogue directly
 * through m_server.runSql, so tables and databases are checked apart from the code under test. The
 * cases cover a full creation and its default rows, stores working on the new database, refusal of
 * an existing name in any case, removal after a syntax error, and what happens to a database left
 * without tables by an interrupted creation.
 */
#include "CreateDatabaseDialogFixture.h"
#include "CustomerRows.h"
#include "PostgresTestServer.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/OrdersStore.h"
#include "db/SchemaStatements.h"
#include "db/ui/CreateDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

// The database creation dialog, end to end, with the settings pointing at a
// PostgreSQL server.
class TestCreateDatabasePostgres : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void createsTheWholeDatabase_data();
    void createsTheWholeDatabase();
    void storesWorkOnTheNewDatabase();
    void existingNameIsRefusedAndKept_data();
    void existingNameIsRefusedAndKept();
    void nameWithBlankLeavesNoDatabase();
    void halfMadeDatabaseIsMadeAgain_data();
    void halfMadeDatabaseIsMadeAgain();

private:
    void create(const QString &name) { m_fixture.create(name); }
    QueryResult read(const QString &database, const QString &table) { return m_fixture.read(database, table); }
    // Answered by PostgreSQL's own catalogue, beside the program's client.
    QStringList tablesOnServer(const QString &database) const;
    bool databaseOnServer(const QString &database) const;

    // Declared before m_fixture, so the server is built before the fixture and destroyed after it.
    PostgresTestServer m_server;
    CreateDatabaseDialogFixture m_fixture;
    // These references bind to members of m_fixture, declared just above, so it is built before
    // them.
    ProgramSettings &m_settings = m_fixture.settings;
    std::unique_ptr<TFormCreateDatabase> &m_dialog = m_fixture.dialog;
    const int &m_counter = m_fixture.showings;
};

void TestCreateDatabasePostgres::initTestCase()
{
    // If the server does not start, its error text is printed and no test function runs.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    m_settings.setConnectionString(m_server.connectionString());
}

void TestCreateDatabasePostgres::init()
{
    QVERIFY(m_fixture.show());
}

void TestCreateDatabasePostgres::cleanup()
{
    m_fixture.close();
}

QStringList TestCreateDatabasePostgres::tablesOnServer(const QString &database) const
{
    // The database is addressed by its lower-cased name, and the tables come back one per line,
    // sorted, so the result compares directly with a sorted list.
    const auto result = m_server.runSql(
        u"SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename;"_s, database.toLower());
    // On failure the error text becomes the single entry, so a mismatching QCOMPARE shows why.
    return result.ok ? result.output.split(u'\n', Qt::SkipEmptyParts) : QStringList{result.errorOutput};
}

bool TestCreateDatabasePostgres::databaseOnServer(const QString &database) const
{
    const auto result = m_server.runSql(u"SELECT datname FROM pg_database;"_s);
    // Whole output lines are matched against the lower-cased name; a failed query yields no
    // matching line and so reads as false.
    return result.output.split(u'\n').contains(database.toLower());
}

void TestCreateDatabasePostgres::createsTheWholeDatabase_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::newRow("use it") << MessageButton::Yes;
    QTest::newRow("do not use it") << MessageButton::No;
}

void TestCreateDatabasePostgres::createsTheWholeDatabase()
{
    QFETCH(MessageButton, answer);
    const QString name = u"Studio"_s + QString::number(m_counter);
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(answer);
    ScriptedDialogs dialogs;
    QSignalSpy chosen(m_dialog.get(), &TFormCreateDatabase::databaseChosen);
    create(name);

    QCOMPARE(dialogs.errorTexts(), QStringList());
    QCOMPARE(dialogs.shown(), QStringList());
    QCOMPARE(boxes.texts(),
             QStringList{u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s});
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(chosen.size(), answer == MessageButton::Yes ? 1 : 0);

    // The program's 13 tables, and nothing else.
    QStringList expectedTables{SchemaStatements::databaseDetailsTable().table.toLower()};
    for (const auto &table : SchemaStatements::furtherTables())
        expectedTables.append(table.table.toLower());
    expectedTables.sort();
    // The count checks the list itself: one details table plus the further tables.
    QCOMPARE(expectedTables.size(), 13);
    QCOMPARE(tablesOnServer(name), expectedTables);

    // Their default rows, read through the program's own client.
    QueryResult details = read(name, u"DatabaseDetails"_s);
    // DatabaseDetails holds a single Name/Value row, Version = 3.
    QCOMPARE(details.rowCount(), 1);
    details.first();
    QCOMPARE(details.field(u"Name"_s).asText(), u"Version"_s);
    QCOMPARE(details.field(u"Value"_s).asText(), u"3"_s);
    QStringList categories;
    QueryResult rows = read(name, u"ContentCategories"_s);
    for (rows.first(); !rows.eof(); rows.next())
        categories.append(rows.field(u"Category"_s).asText());
    // The categories are compared without sorting, so the rows must come back in the defaults' own
    // order.
    QCOMPARE(categories, SchemaStatements::defaultCategories());
    for (const auto &table : SchemaStatements::furtherTables()) {
        if (table.table != u"ContentCategories")
            QVERIFY2(read(name, table.table).rowCount() == 0, qPrintable(table.table));
    }
    // Customers is checked for its 21 columns, not only for its existence.
    QCOMPARE(read(name, u"Customers"_s).fieldNames().size(), 21);
}

void TestCreateDatabasePostgres::storesWorkOnTheNewDatabase()
{
    const QString name = u"InUse"_s + QString::number(m_counter);
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    ScriptedDialogs dialogs;
    // What the program does when the new database is chosen.
    connect(m_dialog.get(), &TFormCreateDatabase::databaseChosen, this,
            [this](const QString &chosenName) { m_settings.setDatabaseName(chosenName); });
    create(name);
    QCOMPARE(dialogs.errorTexts(), QStringList());
    // Yes was answered, so the slot has switched the settings to the new database before the
    // stores below open it.
    QCOMPARE(m_settings.databaseName(), name);

    CustomersStore customers(m_settings);
    TCustomerInfo customer;
    customer.Name = u"Ágnes Kovács"_s;
    customer.City = u"Pécs"_s;
    customer.PostalCode = u"7621"_s;
    customer.RegistrationDate = QDateTime(QDate(2024, 2, 29), QTime(16, 45));
    const qint32 customerId = customers.DatabaseAddCustomer(customer);
    // The first customer in a fresh table gets identifier 1.
    QCOMPARE(customerId, 1);
    CustomerRows customerList;
    customers.DatabaseLoadCustomers(customerList);
    QCOMPARE(customerList.rows.size(), 1);
    QCOMPARE(customerList.rows.first().at(CustomerListColumn::Name), customer.Name);
    // The list holds display text, so the identifier is compared as the string "1".
    QCOMPARE(customerList.rows.first().at(CustomerListColumn::CustomerID), u"1"_s);
    QCOMPARE(customerList.rows.first().at(CustomerListColumn::City), customer.City);

    DatabaseHolder holder(m_settings);
    OrdersStore orders(holder);
    const QDateTime day(QDate(2024, 3, 1), QTime(9, 30));
    const qint32 orderId =
        orders.DatabaseAddOrder({customerId, 1, day, day.addDays(7), day.addDays(14), u"Cash"_s, false, u"prints"_s});
    QCOMPARE(orderId, 1);
    const OrderDetailValues line{3, u"Portrait 20×30"_s, u"piece"_s, 2, Money::fromTenThousandths(45000), 27, 10,
                                 u"matt"_s};
    orders.DatabaseAddOrderDetail(orderId, line);
    ListRows orderList;
    orders.DatabaseLoadCustomerOrders(customerId, std::nullopt, orderList);
    QCOMPARE(orderList.column(OrdersID), QStringList{u"1"_s});
    QCOMPARE(orderList.column(OrdersComments), QStringList{u"prints"_s});
    const QList<OrderLineFields> lines = orders.DatabaseReadOrderDetails(orderId);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().description, line.Description);
    QCOMPARE(lines.first().quantity, 2);
    QCOMPARE(lines.first().price, line.Price);
    // The discount written as 10 reads back as an optional holding 10.
    QCOMPARE(lines.first().discountPercent, std::optional<double>(10));
    // The order's lines table is a name kept in the registry of the stored table.
    const auto made = m_server.runSql(u"SELECT number FROM kv_tables_orderdetails;"_s, name.toLower());
    QCOMPARE(made.output.split(u'\n', Qt::SkipEmptyParts), QStringList{u"1"_s});
}

void TestCreateDatabasePostgres::existingNameIsRefusedAndKept_data()
{
    QTest::addColumn<QString>("again");
    QTest::newRow("same name") << u"Again"_s;
    // The server compares database names without regard to case.
    QTest::newRow("same name in capitals") << u"AGAIN"_s;
}

void TestCreateDatabasePostgres::existingNameIsRefusedAndKept()
{
    QFETCH(QString, again);
    const QString name = u"Again"_s + QString::number(m_counter);
    // The counter suffix makes "again" name the same database as name, in the same case or in
    // capitals: Again3 or AGAIN3 against Again3.
    again += QString::number(m_counter);
    {
        ScriptedMessageBoxes boxes;
        boxes.setDefaultAnswer(MessageButton::No);
        ScriptedDialogs dialogs;
        create(name);
        QCOMPARE(dialogs.errorTexts(), QStringList());
    }
    {
        // A row added after creation, so the test can see that the refused attempt leaves existing
        // data alone.
        DatabaseHolder holder(m_settings);
        DatabaseFrame frame(holder, name);
        frame.execute({u"INSERT INTO Units (Unit) VALUES (:U)"_s}, {Parameter::wideString(u"U"_s, u"box"_s)});
    }
    m_dialog->show();
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    create(again);
    // The error quotes the name as typed, capitals included.
    QCOMPARE(dialogs.errorTexts(),
             QStringList{u"Database '"_s + again + u"' already exists. Choose a different database name."_s});
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The Units row and the 14 default categories survive the refused attempt.
    QCOMPARE(read(name, u"Units"_s).rowCount(), 1);
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
}

void TestCreateDatabasePostgres::nameWithBlankLeavesNoDatabase()
{
    const QString name = u"My Studio"_s + QString::number(m_counter);
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    create(name);
    // The name is quoted where the database is made but not on the USE line.
    QCOMPARE(dialogs.errorTexts(), QStringList{u"Incorrect syntax near 'Studio"_s + QString::number(m_counter) + u"'."_s});
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(m_dialog->isVisible());
    // The database made before the failure is dropped again.
    QVERIFY(!databaseOnServer(name));
}

// A creation cut off after CREATE DATABASE (its process killed) leaves a
// database without tables. Creating it again replaces it, unless another
// session uses it or it has a table of its own: then it is kept.
void TestCreateDatabasePostgres::halfMadeDatabaseIsMadeAgain_data()
{
    QTest::addColumn<QString>("tableOfItsOwn"); // made on the server beside the program; empty for none
    QTest::addColumn<bool>("usedMeanwhile");
    QTest::addColumn<bool>("madeAgain");
    // Only the row with neither a table of its own nor another session expects the database to be
    // made again.
    QTest::newRow("no table") << QString() << false << true;
    QTest::newRow("no table, another copy in it") << QString() << true << false;
    QTest::newRow("a table of its own") << u"notes"_s << false << false;
}

void TestCreateDatabasePostgres::halfMadeDatabaseIsMadeAgain()
{
    QFETCH(QString, tableOfItsOwn);
    QFETCH(bool, usedMeanwhile);
    QFETCH(bool, madeAgain);
    const QString name = u"Cut"_s + QString::number(m_counter);
    DatabaseHolder holder(m_settings);
    {
        DatabaseFrame frame(holder, u"master"_s);
        // Runs only the database creation statement, from master, leaving a database without the
        // program's tables.
        frame.executeWithoutUse(SchemaStatements::createDatabase(name, QString(), 5));
    }
    if (!tableOfItsOwn.isEmpty())
        QVERIFY(m_server.runSql(u"CREATE TABLE "_s + tableOfItsOwn + u" (x integer);"_s, name.toLower()).ok);
    // Recorded so that a kept database can be checked to be unchanged.
    const QStringList before = tablesOnServer(name);
    std::optional<UnitOfWork> otherCopy;
    if (usedMeanwhile) {
        // Opening a query in a UnitOfWork keeps a session in the database throughout the create()
        // call.
        otherCopy.emplace(holder, name);
        otherCopy->open({u"SELECT 1 AS One"_s});
    }

    ScriptedMessageBoxes boxes;
    boxes.setDefaultAnswer(MessageButton::No);
    ScriptedDialogs dialogs;
    create(name);
    // The session is released only after create() has run, so the attempt found the database in
    // use.
    otherCopy.reset();

    if (madeAgain) {
        QCOMPARE(dialogs.errorTexts(), QStringList());
        QCOMPARE(boxes.texts(),
                 QStringList{u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s});
        // Made again: all 13 tables and the default categories are there.
        QCOMPARE(tablesOnServer(name).size(), 13);
        QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
    } else {
        QCOMPARE(dialogs.errorTexts(),
                 QStringList{u"Database '"_s + name + u"' already exists. Choose a different database name."_s});
        // Kept: the database still exists with exactly the tables it had before.
        QVERIFY(databaseOnServer(name));
        QCOMPARE(tablesOnServer(name), before);
    }
}

KALVORA_TEST_MAIN(TestCreateDatabasePostgres)
#include "tst_CreateDatabaseDialogPostgres.moc"
