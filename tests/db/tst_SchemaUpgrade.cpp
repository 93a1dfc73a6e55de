/*
 * Builds databases in the earlier layout, where postal codes were integer columns, then opens them
 * through the current stores and checks what the first use does to them. makeOldDatabase creates
 * every table, swapping in the old Customers and studio-details definitions, and seeds rows.
 * typeOf and valuesOf read column types and values back through the test database's own
 * connection, apart from the stores. Each test makes its own database on m_server, builds
 * ProgramSettings for it with settingsFor, and hands those settings plus embeddedServer() to
 * DatabaseHolder or CustomersStore. initTestCase must start the server before any of this.
 */
#include "CustomerRows.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/DatabaseAccess.h"
#include "db/StudioDetailsStore.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

// A database made by the version of the program that kept postal codes as
// whole numbers, opened by this one: its postal code columns become text
// the first time it is used, values kept; when that cannot be done, nothing
// in it changes and the user is told.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oldDatabaseIsConvertedByItsFirstUse_data();
    void oldDatabaseIsConvertedByItsFirstUse();
    void failedConversionLeavesTheDatabaseAsItWas();
    void aDatabaseIsLookedAtOncePerRun();
    void aDatabaseWithoutTheTablesReportsTheOperationsOwnError();

private:
    ProgramSettings settingsFor(const ServerTestDatabase &db) const;
    EmbeddedServer &embeddedServer();

    // Started once by initTestCase; settingsFor takes its connection string from it, and every
    // ServerTestDatabase in these tests is made on it.
    ServerUnderTest m_server;
};

namespace {

// The tables as the earlier version created them, line by line.
const QStringList oldCustomersTable{
    u"CREATE TABLE \"Customers\""_s, u"("_s,
    u"CustomerID INT IDENTITY(1,1) NOT NULL,"_s, u"Name NVARCHAR(255) NOT NULL,"_s,
    u"CompanyName NVARCHAR(255),"_s, u"ContactName NVARCHAR(255),"_s, u"Address NVARCHAR(255),"_s,
    u"City NVARCHAR(255),"_s, u"PostalCode INT,"_s, u"State NVARCHAR(255),"_s,
    u"ShipAddress NVARCHAR(255),"_s, u"ShipCity NVARCHAR(255),"_s, u"ShipPostalCode INT,"_s,
    u"ShipState NVARCHAR(255),"_s, u"Telephone VARCHAR(255),"_s, u"Mobile VARCHAR(255),"_s,
    u"Fax VARCHAR(255),"_s, u"Email NVARCHAR(255),"_s, u"HomePage NVARCHAR(255),"_s,
    u"RegistrationDate DATETIME,"_s, u"VATNumber NVARCHAR(255),"_s, u"EUVATNumber NVARCHAR(255),"_s,
    u"Comments NTEXT,"_s, u"PRIMARY KEY (CustomerID)"_s, u")"_s,
};

// Builds the old PhotoStudioDetails definition with the postal code line supplied by the caller,
// so a test can add a constraint to that one column; the line must end with a comma like its
// neighbours.
QStringList oldStudioDetailsTable(const QString &postalCodeLine)
{
    return {u"CREATE TABLE \"PhotoStudioDetails\""_s, u"("_s,
            u"Name NVARCHAR(255),"_s, u"CompanyName NVARCHAR(255),"_s, u"ContactName NVARCHAR(255),"_s,
            u"Address NVARCHAR(255),"_s, u"City NVARCHAR(255),"_s, postalCodeLine, u"State NVARCHAR(255), "_s,
            u"Telephone NVARCHAR(255), "_s, u"Mobile NVARCHAR(255), "_s, u"Fax NVARCHAR(255), "_s,
            u"Email NVARCHAR(255), "_s, u"HomePage NVARCHAR(255), "_s, u"AdditionalInformation NVARCHAR(255), "_s,
            u"OrderPrintNote NTEXT, "_s, u"InvoiceNumberPrefix NVARCHAR(255), "_s, u")"_s};
}

// Every table of the earlier version, with its rows: three customers of
// which the last was deleted, and the studio's details.
void makeOldDatabase(ServerTestDatabase &db, const QString &studioPostalCodeLine = u"PostalCode INT,"_s)
{
    // The details table comes first and from the current schema; only Customers and
    // PhotoStudioDetails differ from what the current program creates.
    db.run(SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()));
    for (const auto &table : SchemaStatements::furtherTables()) {
        if (table.table == u"Customers")
            db.run(oldCustomersTable);
        else if (table.table == u"PhotoStudioDetails")
            db.run(oldStudioDetailsTable(studioPostalCodeLine));
        else
            db.run(SchemaStatements::createTable(table));
    }
    const QStringList insert{u"INSERT INTO Customers (Name, City, PostalCode, ShipPostalCode) "
                             "VALUES (:Name, :City, :PostalCode, :ShipPostalCode)"_s};
    // Adds one customer; a missing ship code is bound as a typed integer NULL, so the column holds
    // a real NULL for the conversion check to find.
    const auto customer = [&](const QString &name, qint32 postal, std::optional<qint32> ship) {
        db.run(insert, {Parameter::wideString(u"Name"_s, name), Parameter::wideString(u"City"_s, u"Dresden"_s),
                        Parameter::integer(u"PostalCode"_s, postal),
                        ship ? Parameter::integer(u"ShipPostalCode"_s, *ship)
                             : Parameter::null(u"ShipPostalCode"_s, ParameterType::Integer)});
    };
    // Anna gets ID 1 with no ship code and Bob gets ID 2 with a postal code of 0, which must come
    // out as the text "0" rather than empty.
    customer(u"Anna"_s, 1067, std::nullopt);
    customer(u"Bob"_s, 0, 9021);
    // Inserted and then deleted so the identity counter has used 3 while only two rows remain; the
    // next customer added must therefore get 4.
    customer(u"Gone"_s, 1, 1);
    db.run({u"DELETE FROM Customers WHERE Name = 'Gone'"_s});
    db.run({u"INSERT INTO PhotoStudioDetails (Name, PostalCode) VALUES ('Studio Lumen', 6720)"_s});
}

ColumnType typeOf(ServerTestDatabase &db, const QString &table, const QString &column)
{
    // Takes the type of the first result column; with no columns, value(0) yields a
    // default-constructed ColumnType.
    return db.run({u"SELECT "_s + column + u" FROM "_s + table}).columnTypes.value(0);
}

// Returns the first column of every row; order is optional, and without it rows come in whatever
// order the server returns, which is enough only for one-row tables.
QList<QVariant> valuesOf(ServerTestDatabase &db, const QString &table, const QString &column,
                         const QString &order = QString())
{
    const ResultSet rows
        = db.run({u"SELECT "_s + column + u" FROM "_s + table + (order.isEmpty() ? QString() : u" ORDER BY "_s + order)});
    QList<QVariant> values;
    for (const QList<QVariant> &row : rows.rows)
        values.append(row.value(0));
    return values;
}

} // namespace

// The operation that uses the old database first.
using FirstUse = std::function<void(DatabaseHolder &, CustomersStore &)>;
// Registered so QFETCH can carry a std::function from the data table into the test.
Q_DECLARE_METATYPE(FirstUse)

void TestSchemaUpgrade::initTestCase()
{
    QString error;
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
}

// When the compile flag tested here is defined, the stores are given the shared embedded server
// instead of m_server, while the test databases are still made on m_server.
EmbeddedServer &TestSchemaUpgrade::embeddedServer()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    return EmbeddedServer::shared();
#else
    return m_server;
#endif
}

ProgramSettings TestSchemaUpgrade::settingsFor(const ServerTestDatabase &db) const
{
    // A fresh settings object per database, pointing at m_server's connection string and the given
    // database name, so no settings state carries from one test to the next.
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setConnectionString(ConnectionStringOf(m_server));
    settings.setDatabaseName(db.name);
    return settings;
}

void TestSchemaUpgrade::oldDatabaseIsConvertedByItsFirstUse_data()
{
    QTest::addColumn<FirstUse>("firstUse");
    // Each row is a different first operation; the checks after it are identical, showing the
    // conversion happens whichever operation reaches the database first.
    QTest::newRow("listing the customers") << FirstUse([](DatabaseHolder &, CustomersStore &customers) {
        CustomerRows list;
        customers.DatabaseLoadCustomers(list);
    });
    QTest::newRow("reading the studio's details") << FirstUse([](DatabaseHolder &holder, CustomersStore &) {
        StudioDetailsStore(holder).loadDetails();
    });
    QTest::newRow("a unit of work") << FirstUse([](DatabaseHolder &, CustomersStore &customers) {
        // Customer 99 does not exist; the delete only has to open a unit of work against the old
        // tables.
        customers.DatabaseDeleteCustomer(99);
    });
}

void TestSchemaUpgrade::oldDatabaseIsConvertedByItsFirstUse()
{
    QFETCH(FirstUse, firstUse);
    ServerTestDatabase db(m_server, false);
    makeOldDatabase(db);
    const ProgramSettings settings = settingsFor(db);
    DatabaseHolder holder(settings, embeddedServer());
    CustomersStore customers(settings, embeddedServer());

    firstUse(holder, customers);

    // All three converted columns must become text of length 255, the width of the other text
    // columns in the old tables.
    for (const auto &[table, column] : {std::pair{u"Customers"_s, u"PostalCode"_s},
                                       std::pair{u"Customers"_s, u"ShipPostalCode"_s},
                                       std::pair{u"PhotoStudioDetails"_s, u"PostalCode"_s}}) {
        const ColumnType type = typeOf(db, table, column);
        QVERIFY2(type.kind == ColumnType::Text && type.maxLength == 255, qPrintable(table + u'.' + column));
    }
    // The stored numbers are kept as their decimal text, NULL as NULL.
    QCOMPARE(valuesOf(db, u"Customers"_s, u"PostalCode"_s, u"CustomerID"_s), (QList<QVariant>{u"1067"_s, u"0"_s}));
    QCOMPARE(valuesOf(db, u"Customers"_s, u"ShipPostalCode"_s, u"CustomerID"_s),
             (QList<QVariant>{QVariant(), u"9021"_s}));
    // Read through the store, so the converted studio row must still load with its name intact.
    QCOMPARE(StudioDetailsStore(holder).loadDetails()->PostalCode, u"6720"_s);
    QCOMPARE(StudioDetailsStore(holder).loadDetails()->Name, u"Studio Lumen"_s);

    // From now on the codes are kept as typed; the deleted customer's
    // number is not given again.
    TCustomerInfo ada;
    ada.Name = u"Ada"_s;
    ada.PostalCode = u"BS1 4RN"_s;
    ada.ShipPostalCode = u"01067"_s;
    const qint32 id = customers.DatabaseAddCustomer(ada);
    // 4, not 3: the identity counter kept the deleted customer's number through the column
    // conversion.
    QCOMPARE(id, 4);
    TCustomerInfo read;
    QVERIFY(customers.DatabaseGetCustomer(id, read));
    QCOMPARE(read.PostalCode, u"BS1 4RN"_s);
    QCOMPARE(read.ShipPostalCode, u"01067"_s);
    StudioDetails studio = *StudioDetailsStore(holder).loadDetails();
    studio.PostalCode = u"SW1A 1AA"_s;
    StudioDetailsStore(holder).saveDetails(studio);
    QCOMPARE(StudioDetailsStore(holder).loadDetails()->PostalCode, u"SW1A 1AA"_s);
    QVERIFY(holder.isIdle());
}

// A key that another tool put on the studio's postal code stops the last
// change: the two changed customer columns go back too.
void TestSchemaUpgrade::failedConversionLeavesTheDatabaseAsItWas()
{
    ServerTestDatabase db(m_server, false);
    // Only the studio table gets the UNIQUE constraint, so both Customers columns can be changed
    // first and the failure comes at the studio's column.
    makeOldDatabase(db, u"PostalCode INT UNIQUE,"_s);
    const ProgramSettings settings = settingsFor(db);
    CustomersStore customers(settings, embeddedServer());

    // Run twice: a failed conversion is not treated as done, so the second use tries again and
    // reports the same message.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        CustomerRows list;
        QString message;
        try {
            customers.DatabaseLoadCustomers(list);
        } catch (const DatabaseError &error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(u"The database \""_s + db.name + u"\" was made by an earlier version"_s),
                 qPrintable(message));
        QVERIFY2(message.contains(u"Nothing in the database was changed."_s), qPrintable(message));
        QVERIFY2(message.contains(u"ALTER TABLE ALTER COLUMN PostalCode failed"_s), qPrintable(message));
        // The load throws before filling the list, so no rows arrive.
        QVERIFY(list.rows.isEmpty());
    }
    // Integer types and qint64 values show the Customers changes were undone along with the failed
    // one.
    QCOMPARE(typeOf(db, u"Customers"_s, u"PostalCode"_s).kind, ColumnType::Integer);
    QCOMPARE(typeOf(db, u"Customers"_s, u"ShipPostalCode"_s).kind, ColumnType::Integer);
    QCOMPARE(valuesOf(db, u"Customers"_s, u"PostalCode"_s, u"CustomerID"_s),
             (QList<QVariant>{qint64(1067), qint64(0)}));
    QCOMPARE(valuesOf(db, u"PhotoStudioDetails"_s, u"PostalCode"_s), QList<QVariant>{qint64(6720)});
}

// Once up to date in this run, a database is not asked again: a table made
// old behind the program's back stays as it is.
void TestSchemaUpgrade::aDatabaseIsLookedAtOncePerRun()
{
    ServerTestDatabase db(m_server, false);
    makeOldDatabase(db);
    const ProgramSettings settings = settingsFor(db);
    CustomersStore customers(settings, embeddedServer());
    // The first use converts the database; the type check right after proves that one conversion
    // happened.
    QCOMPARE(customers.DatabaseGetCustomerName(1), u"Anna"_s);
    QCOMPARE(typeOf(db, u"Customers"_s, u"PostalCode"_s).kind, ColumnType::Text);

    // Recreated in the old layout behind the store's back; the identity restarts, so Carl becomes
    // customer 1.
    db.run({u"DROP TABLE Customers"_s});
    db.run(oldCustomersTable);
    db.run({u"INSERT INTO Customers (Name, PostalCode) VALUES ('Carl', 1234)"_s});
    // The store still reads the table and the column stays integer, so no second check ran for
    // this database in this run.
    QCOMPARE(customers.DatabaseGetCustomerName(1), u"Carl"_s);
    QCOMPARE(typeOf(db, u"Customers"_s, u"PostalCode"_s).kind, ColumnType::Integer);
}

void TestSchemaUpgrade::aDatabaseWithoutTheTablesReportsTheOperationsOwnError()
{
    // No makeOldDatabase here: the database has no tables, and the query's own missing-object
    // error must come through rather than an upgrade message.
    ServerTestDatabase db(m_server, false);
    const ProgramSettings settings = settingsFor(db);
    DatabaseHolder holder(settings, embeddedServer());
    QString message;
    try {
        OpenQuery(holder, {u"SELECT * FROM Units"_s});
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QCOMPARE(message, u"Invalid object name 'Units'."_s);
}

KALVORA_TEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_SchemaUpgrade.moc"
