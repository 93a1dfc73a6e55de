/*
 * Runs a fixed set of SQL statement texts against an embedded database server and checks that each
 * one executes and gives back the expected shape of result. initTestCase starts the shared
 * m_server once. Each data row of statementRuns then opens its own ServerTestDatabase on it, calls
 * seed to write one row into each table, runs the row's lines with its named parameters, and
 * checks whether columns came back and how many rows. The helpers in the anonymous namespace build
 * the parameter lists that seed and the data rows share, so the inserted values and the later
 * match conditions stay in step. A separate test inserts a duplicate customer and checks which
 * identities the match query and lastIdentity report.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

using namespace Qt::Literals::StringLiterals;

// Lets Parameter values be held in QVariant, which the Parameters data column and QFETCH need.
Q_DECLARE_METATYPE(Parameter)

// The program's own statement texts, as its stores, reports, charts and
// content categories send them, run on the embedded server exactly as
// written: one representative case per kind of text.
class TestEmbeddedServerStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Supplies the statement lines, parameters and expected row count for statementRuns, one row
    // per kind of text.
    void statementRuns_data();
    // Seeds a fresh ServerTestDatabase, runs one data row's lines and compares the result shape
    // with the expected count.
    void statementRuns();
    // Inserts a duplicate of the seeded customer and checks the identities that the match query
    // and lastIdentity report.
    void identityOfTheInsertedRowIsFoundByItsValues();

private:
    // Writes one known row into each table so that every data row starts from the same contents.
    void seed(ServerTestDatabase &db);
    // Started once by initTestCase and shared by every test; each test builds its own
    // ServerTestDatabase from it.
    ServerUnderTest m_server;
};

namespace {

// Has a non-zero millisecond part, so the equality matches on OrderDate, InvoiceDate and
// ExpenditureDate expect their one row only if the milliseconds are stored and compared intact.
const QDateTime orderDate(QDate(2024, 6, 3), QTime(10, 15, 30, 250));
// Seven days after orderDate, so it falls outside the single day that dayInterval() spans.
const QDateTime dueDate(QDate(2024, 6, 10), QTime(12, 0));

// These short wrappers only forward the name and value to the matching Parameter factory, which
// keeps the long data rows readable.
Parameter ws(const QString &name, const QString &value) { return Parameter::wideString(name, value); }
Parameter s8(const QString &name, const QString &value) { return Parameter::string(name, value); }
Parameter in(const QString &name, qint32 value) { return Parameter::integer(name, value); }
Parameter fl(const QString &name, double value) { return Parameter::floating(name, value); }
Parameter cu(const QString &name, qint64 value) { return Parameter::currency(name, value); }
Parameter dt(const QString &name, const QDateTime &value) { return Parameter::dateTime(name, value); }
Parameter bo(const QString &name, bool value) { return Parameter::boolean(name, value); }

// Lists the same columns as customerMatch plus RegistrationDate and Comments, which are bound here
// as :DateTime and :Comments and which the match text leaves out.
const QString customerInsert = u"(Name, CompanyName, ContactName, Address, City, PostalCode, State, ShipAddress, ShipCity, ShipPostalCode, ShipState, Telephone, Mobile, Fax, Email, HomePage, RegistrationDate, VATNumber, EUVATNumber, Comments) VALUES (:Name, :CompanyName, :ContactName, :Address, :City, :PostalCode, :State, :ShipAddress, :ShipCity, :ShipPostalCode, :ShipState, :Telephone, :Mobile, :Fax, :Email, :HomePage, :DateTime, :VATNo, :EUVATNo, :Comments)"_s;
// Compares every column that customerInsert writes except RegistrationDate and Comments, so it is
// bound with customerValues(false), which has no DateTime or Comments.
const QString customerMatch = u"SELECT * FROM Customers WHERE Name=:Name AND CompanyName=:CompanyName AND ContactName=:ContactName AND Address=:Address AND City=:City AND PostalCode=:PostalCode AND State=:State AND ShipAddress=:ShipAddress AND ShipCity=:ShipCity AND ShipPostalCode=:ShipPostalCode AND ShipState=:ShipState AND Telephone=:Telephone AND Mobile=:Mobile AND Fax=:Fax AND Email=:Email AND HomePage=:HomePage AND VATNumber=:VATNo AND EUVATNumber=:EUVATNo"_s;

// Builds the values for customerInsert (true) or for customerMatch and the customer update
// (false). The 18 base entries are always present, and the flag appends DateTime and Comments at
// the end, so the update row can add its own Comments without giving the same name twice.
Parameters customerValues(bool withDateAndComments)
{
    // Telephone and Mobile are bound through s8 rather than ws, and the search row binds Telephone
    // the same way. The non-ASCII City value is later searched for with an upper-case pattern.
    Parameters values{ws(u"Name"_s, u"Anna Kovács"_s), ws(u"CompanyName"_s, u""_s), ws(u"ContactName"_s, u""_s),
                      ws(u"Address"_s, u"Fő utca 1"_s), ws(u"City"_s, u"Győr"_s), ws(u"PostalCode"_s, u"BS1 4RN"_s),
                      ws(u"State"_s, u""_s), ws(u"ShipAddress"_s, u""_s), ws(u"ShipCity"_s, u""_s),
                      ws(u"ShipPostalCode"_s, u"01067"_s), ws(u"ShipState"_s, u""_s), s8(u"Telephone"_s, u"+36 1 234"_s),
                      s8(u"Mobile"_s, u""_s), ws(u"Fax"_s, u""_s), ws(u"Email"_s, u"anna@example.com"_s),
                      ws(u"HomePage"_s, u""_s), ws(u"VATNo"_s, u""_s), ws(u"EUVATNo"_s, u""_s)};
    if (withDateAndComments) {
        values.append(dt(u"DateTime"_s, orderDate));
        values.append(ws(u"Comments"_s, u"regular"_s));
    }
    return values;
}

// Used by both the seed insert and the "update order" row, whose text binds all eight of these
// names.
Parameters orderValues()
{
    return {in(u"CustomerID"_s, 1), in(u"Quantity"_s, 2), dt(u"OrderDate"_s, orderDate), dt(u"DueDate"_s, dueDate),
            dt(u"PaymentDate"_s, dueDate), ws(u"PaymentMode"_s, u"Cash"_s), bo(u"Completed"_s, false),
            ws(u"Comments"_s, u"foto session"_s)};
}

// ItemType comes first so that "update order line" can drop it with mid(1). That update selects
// its row by the literal Type = 5 instead.
Parameters orderLineValues()
{
    return {ws(u"ItemType"_s, u"5"_s), ws(u"Description"_s, u"Print 10 x 15"_s), ws(u"ItemUnit"_s, u"piece"_s),
            in(u"Quantity"_s, 3), cu(u"Price"_s, 144900), fl(u"VAT"_s, 27), fl(u"Discount"_s, 12.5),
            ws(u"Comments"_s, u""_s)};
}

// The order of entries matters: "find new expenditure" keeps the first four entries (ItemID
// through Price) and adds the date itself, which leaves out VAT and Comments.
Parameters expenditureValues()
{
    return {in(u"ItemID"_s, 4), ws(u"Description"_s, u"Ink"_s), in(u"Quantity"_s, 3), cu(u"Price"_s, 125000),
            fl(u"VAT"_s, 27), dt(u"ExpenditureDate"_s, orderDate), ws(u"Comments"_s, u"for the printer"_s)};
}

// Spans the whole calendar day of orderDate, from 00:00:00.000 to 23:59:59.999. With orderDate at
// 10:15:30.250, the seeded orders, invoices and expenditures fall inside it, while dueDate on the
// 10th does not. The names default to StartDate and EndDate, the placeholders every interval query
// here uses.
Parameters dayInterval(const QString &start = u"StartDate"_s, const QString &end = u"EndDate"_s)
{
    return {dt(start, QDateTime(orderDate.date(), QTime(0, 0))), dt(end, QDateTime(orderDate.date(), QTime(23, 59, 59, 999)))};
}

} // namespace

void TestEmbeddedServerStatements::initTestCase()
{
    QString error;
    // When initTestCase fails, QtTest runs no test functions, so every later test can assume the
    // server has started.
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
}

// One row of every table, written by the program's own insert texts.
void TestEmbeddedServerStatements::seed(ServerTestDatabase &db)
{
    // The identity test expects this row to get CustomerID 1, and several data rows address
    // CustomerID = 1 literally.
    db.run({u"INSERT INTO Customers"_s, customerInsert}, customerValues(true));
    db.run({u"INSERT INTO Orders"_s,
            u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) VALUES (:CustomerID, :Quantity, :OrderDate, :DueDate, :PaymentDate, :PaymentMode, :Completed, :Comments)"_s},
           orderValues());
    // The lines table has to exist before the insert below it. createOrderDetails(1) gives the
    // statement lines for the table that the quoted "OrderDetails1" texts address.
    db.run(SchemaStatements::createOrderDetails(1));
    db.run({u"INSERT INTO \"OrderDetails1\""_s,
            u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
           orderLineValues());
    db.run({u"INSERT INTO Items"_s,
            u"(ItemNo, ItemID, Description, Unit, Price, VAT, Code) VALUES (:ItemNo, :ItemID, :Description, :ItemUnit, :Price, :VAT, :Code)"_s},
           {in(u"ItemNo"_s, 1), in(u"ItemID"_s, 5), ws(u"Description"_s, u"Print 10 x 15"_s), ws(u"ItemUnit"_s, u"piece"_s),
            cu(u"Price"_s, 200000), fl(u"VAT"_s, 0), ws(u"Code"_s, u""_s)});
    // OrderID 1 ties the invoice to the seeded order, and "search invoices" matches
    // StornoInvoiceNo 0.
    db.run({u"INSERT INTO Invoices"_s,
            u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s},
           {in(u"OrderID"_s, 1), dt(u"InvoiceDate"_s, orderDate), ws(u"InvoiceType"_s, u"Normal"_s), in(u"StornoInvoiceNo"_s, 0)});
    db.run({u"INSERT INTO Expenditure"_s,
            u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, :Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s},
           expenditureValues());
    db.run({u"INSERT INTO ExpenditureItems"_s, u"(ItemNo, ItemID, Description, Price, VAT) VALUES (:ItemNo, :ItemID, :Description, :Price, :VAT)"_s},
           {in(u"ItemNo"_s, 1), in(u"ItemID"_s, 4), ws(u"Description"_s, u"Ink"_s), cu(u"Price"_s, 125000), fl(u"VAT"_s, 27)});
    db.run({u"INSERT INTO VATs"_s, u"(VAT) VALUES (:VAT)"_s}, {fl(u"VAT"_s, 12.5)});
    db.run({u"INSERT INTO PaymentModes"_s, u"(PaymentMode) VALUES (:PaymentMode)"_s}, {ws(u"PaymentMode"_s, u"Cash"_s)});
    db.run({u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s}, {ws(u"UnitDescription"_s, u"piece"_s)});
    db.run({u"INSERT INTO ContentCategories"_s, u"(Category) VALUES (:Name)"_s}, {ws(u"Name"_s, u"Drafts"_s)});
    // The logo table is emptied first, so "read logo" sees exactly one row. The byte array has an
    // explicit length of 10, so the embedded zero byte and the bytes after it are kept.
    db.run({u"DELETE FROM PhotoStudioLogo"_s, u"INSERT INTO PhotoStudioLogo"_s, u"(Picture, MIMEType) VALUES (:Picture, :MIMEType)"_s},
           {Parameter::bytes(u"Picture"_s, QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)), ws(u"MIMEType"_s, u"image/png"_s)});
}

void TestEmbeddedServerStatements::statementRuns_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Parameters>("parameters");
    // A count of 1 matches the single row that seed writes to a table. A count of 0 marks a table
    // that seed leaves empty or a condition that no seeded row meets.
    QTest::addColumn<int>("rows"); // -1: no result expected

    // Reference lists
    QTest::newRow("load VATs") << QStringList{u"SELECT * FROM VATs"_s} << Parameters{} << 1;
    QTest::newRow("load payment modes") << QStringList{u"SELECT * FROM PaymentModes ORDER BY PaymentMode"_s} << Parameters{} << 1;
    QTest::newRow("load units") << QStringList{u"SELECT * FROM Units ORDER BY Unit"_s} << Parameters{} << 1;
    QTest::newRow("clear VATs") << QStringList{u"DELETE FROM VATs"_s} << Parameters{} << -1;
    QTest::newRow("add VAT") << QStringList{u"INSERT INTO VATs"_s, u"(VAT) VALUES (:VAT)"_s} << Parameters{fl(u"VAT"_s, 25)} << -1;
    QTest::newRow("add unit") << QStringList{u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s}
                              << Parameters{ws(u"UnitDescription"_s, u"kg."_s)} << -1;
    // Studio details and logo
    QTest::newRow("save studio details")
        << QStringList{u"DELETE FROM PhotoStudioDetails"_s, u"INSERT INTO PhotoStudioDetails"_s,
                       u"(Name, CompanyName, ContactName, Address, City, PostalCode, State, Telephone, Mobile, Fax, Email, HomePage, AdditionalInformation, OrderPrintNote, InvoiceNumberPrefix) VALUES (:Name, :Company, :ContactName, :Address, :City, :PostalCode, :State, :Telephone, :Mobile, :Fax, :Email, :HomePage, :AdditonalInfo, :OrderPrintNote, :InvoiceNumberPrefix)"_s}
        << Parameters{ws(u"Name"_s, u"Studio"_s), ws(u"Company"_s, u""_s), ws(u"ContactName"_s, u""_s), ws(u"Address"_s, u""_s),
                      ws(u"City"_s, u""_s), ws(u"PostalCode"_s, u"SW1A 1AA"_s), ws(u"State"_s, u""_s), ws(u"Telephone"_s, u""_s),
                      ws(u"Mobile"_s, u""_s), ws(u"Fax"_s, u""_s), ws(u"Email"_s, u""_s), ws(u"HomePage"_s, u""_s),
                      ws(u"AdditonalInfo"_s, u"VAT 123"_s), ws(u"OrderPrintNote"_s, u"Thank you for your purchase."_s),
                      ws(u"InvoiceNumberPrefix"_s, u"INV-"_s)}
        << -1;
    // Seed never writes PhotoStudioDetails, so the result has columns and no rows.
    QTest::newRow("load studio details") << QStringList{u"SELECT * FROM PhotoStudioDetails"_s} << Parameters{} << 0;
    QTest::newRow("clear logo") << QStringList{u"DELETE FROM PhotoStudioLogo"_s} << Parameters{} << -1;
    // One row, because seed deletes the logo and then inserts exactly one.
    QTest::newRow("read logo") << QStringList{u"SELECT * FROM PhotoStudioLogo"_s} << Parameters{} << 1;
    // Customers
    QTest::newRow("find new customer") << QStringList{customerMatch} << customerValues(false) << 1;
    // No DateTime is bound because this text leaves RegistrationDate alone. Comments is appended
    // because the text sets it.
    QTest::newRow("update customer")
        << QStringList{u"UPDATE Customers"_s, u"SET Name = :Name,"_s, u"CompanyName = :CompanyName,"_s, u"ContactName = :ContactName,"_s,
                       u"Address = :Address,"_s, u"City = :City,"_s, u"PostalCode = :PostalCode,"_s, u"State = :State,"_s,
                       u"ShipAddress = :ShipAddress,"_s, u"ShipCity = :ShipCity,"_s, u"ShipPostalCode = :ShipPostalCode,"_s,
                       u"ShipState = :ShipState,"_s, u"Telephone = :Telephone,"_s, u"Mobile = :Mobile,"_s, u"Fax = :Fax,"_s,
                       u"Email = :Email,"_s, u"HomePage = :HomePage,"_s, u"VATNumber = :VATNo,"_s, u"EUVATNumber = :EUVATNo,"_s,
                       u"Comments = :Comments"_s, u"WHERE CustomerID = 1"_s}
        << (customerValues(false) << ws(u"Comments"_s, u"changed"_s)) << -1;
    QTest::newRow("load customers") << QStringList{u"SELECT * FROM Customers"_s} << Parameters{} << 1;
    QTest::newRow("customer by ID") << QStringList{u"SELECT * FROM Customers WHERE CustomerID = 1"_s} << Parameters{} << 1;
    QTest::newRow("delete customer") << QStringList{u"DELETE FROM Customers WHERE CustomerID = 1"_s} << Parameters{} << -1;
    // The patterns differ in case from the seeded values (GYŐR against Győr, bs1 against BS1 4RN),
    // yet one row is expected, so LIKE has to ignore case, including for the non-ASCII letter.
    QTest::newRow("search customers")
        << QStringList{u"SELECT * FROM Customers WHERE "_s, u"Name LIKE :Name"_s, u" AND "_s, u"City LIKE :City"_s, u" AND "_s,
                       u"PostalCode LIKE :PostalCode"_s, u" AND "_s, u"Telephone LIKE :Telephone"_s}
        << Parameters{ws(u"Name"_s, u"%an%"_s), ws(u"City"_s, u"%GYŐR%"_s), ws(u"PostalCode"_s, u"%bs1%"_s), s8(u"Telephone"_s, u"%234%"_s)} << 1;
    // Orders and their lines
    QTest::newRow("find new order")
        << QStringList{u"SELECT * FROM Orders WHERE CustomerID=:CustomerID AND Quantity=:Quantity AND DueDate=:DueDate AND OrderDate=:OrderDate AND PaymentMode=:PaymentMode"_s}
        << Parameters{in(u"CustomerID"_s, 1), in(u"Quantity"_s, 2), dt(u"DueDate"_s, dueDate), dt(u"OrderDate"_s, orderDate),
                      ws(u"PaymentMode"_s, u"Cash"_s)}
        << 1;
    // Creates a second lines table beside the OrderDetails1 that seed made. The statement returns
    // no columns.
    QTest::newRow("create lines table") << SchemaStatements::createOrderDetails(2) << Parameters{} << -1;
    QTest::newRow("update order")
        << QStringList{u"UPDATE Orders"_s, u"SET "_s, u"Quantity = :Quantity,"_s, u"CustomerID = :CustomerID,"_s, u"OrderDate = :OrderDate,"_s,
                       u"DueDate = :DueDate,"_s, u"PaymentDate = :PaymentDate,"_s, u"PaymentMode = :PaymentMode,"_s,
                       u"Completed = :Completed,"_s, u"Comments = :Comments"_s, u"WHERE OrderID = 1"_s}
        << orderValues() << -1;
    QTest::newRow("customer's completed orders") << QStringList{u"SELECT * FROM Orders WHERE CustomerID = 1"_s, u"AND Completed = :Completed"_s}
                                                 << Parameters{bo(u"Completed"_s, false)} << 1;
    QTest::newRow("orders by order date") << QStringList{u"SELECT * FROM Orders"_s, u"WHERE OrderDate >= :StartDate AND OrderDate <= :EndDate"_s}
                                          << dayInterval() << 1;
    // Zero rows: dueDate lies a week after the interval's day, and the seeded order has Completed
    // false, not true.
    QTest::newRow("orders by due date") << QStringList{u"SELECT * FROM Orders"_s, u"WHERE DueDate >= :StartDate AND DueDate <= :EndDate"_s, u"AND Completed = :Completed"_s}
                                        << (dayInterval() << bo(u"Completed"_s, true)) << 0;
    // PaymentMode is bound as CASH against the seeded Cash, and Comments as %FOTO% against "foto
    // session". The one expected row therefore needs both the equality and the LIKE to ignore
    // case.
    QTest::newRow("search orders")
        << QStringList{u"SELECT * FROM Orders WHERE "_s, u"OrderID=:OrderID"_s, u" AND "_s, u"CustomerID = :CustomerID"_s, u" AND "_s,
                       u"OrderDate >= :StartDate AND OrderDate <= :EndDate"_s, u" AND "_s, u"PaymentMode = :PaymentMode"_s, u" AND "_s,
                       u"Comments LIKE :Comments"_s}
        << (Parameters{in(u"OrderID"_s, 1), in(u"CustomerID"_s, 1), ws(u"PaymentMode"_s, u"CASH"_s), ws(u"Comments"_s, u"%FOTO%"_s)} + dayInterval())
        << 1;
    QTest::newRow("order's customer") << QStringList{u"SELECT * FROM Orders WHERE OrderID = 1"_s} << Parameters{} << 1;
    // Both statements run in one call: the order row is deleted, and the lines table that seed
    // created is dropped.
    QTest::newRow("delete order and lines") << QStringList{u"DELETE FROM Orders WHERE OrderID = 1"_s, u"DROP TABLE \"OrderDetails1\""_s}
                                            << Parameters{} << -1;
    // mid(1) drops ItemType, since this text has no :ItemType placeholder and selects the row by
    // the literal Type = 5.
    QTest::newRow("update order line")
        << QStringList{u"UPDATE \"OrderDetails1\""_s, u"SET "_s, u"Description = :Description,"_s, u"Unit = :ItemUnit,"_s,
                       u"Quantity = :Quantity,"_s, u"Price = :Price,"_s, u"VAT = :VAT,"_s, u"Discount = :Discount,"_s,
                       u"Comments = :Comments "_s, u"WHERE Type = 5"_s}
        << orderLineValues().mid(1) << -1;
    QTest::newRow("delete order line") << QStringList{u"DELETE FROM \"OrderDetails1\" WHERE Type = 5"_s} << Parameters{} << -1;
    QTest::newRow("load order lines") << QStringList{u"SELECT * FROM \"OrderDetails1\""_s} << Parameters{} << 1;
    // Item type catalogues
    QTest::newRow("load items") << QStringList{u"SELECT * FROM Items ORDER BY ItemNo"_s} << Parameters{} << 1;
    QTest::newRow("clear items") << QStringList{u"DELETE FROM Items"_s} << Parameters{} << -1;
    QTest::newRow("load expenditure items") << QStringList{u"SELECT * FROM ExpenditureItems ORDER BY ItemNo"_s} << Parameters{} << 1;
    QTest::newRow("clear expenditure items") << QStringList{u"DELETE FROM ExpenditureItems"_s} << Parameters{} << -1;
    // Invoices
    QTest::newRow("find new invoice") << QStringList{u"SELECT * FROM Invoices WHERE OrderID=:OrderID AND Date=:InvoiceDate"_s}
                                      << Parameters{in(u"OrderID"_s, 1), dt(u"InvoiceDate"_s, orderDate)} << 1;
    // The seeded invoice is dated orderDate and typed Normal, so it falls inside the interval and
    // matches the type.
    QTest::newRow("invoices in interval by type") << QStringList{u"SELECT * FROM Invoices"_s, u"WHERE Date >= :StartDate AND Date <= :EndDate"_s, u"AND Type = :InvoiceType"_s}
                                                  << (dayInterval() << ws(u"InvoiceType"_s, u"Normal"_s)) << 1;
    // No Storno invoice is seeded, so the query returns columns and no rows.
    QTest::newRow("invoices by type only") << QStringList{u"SELECT * FROM Invoices"_s, u"WHERE Type = :InvoiceType"_s}
                                           << Parameters{ws(u"InvoiceType"_s, u"Storno"_s)} << 0;
    QTest::newRow("update invoice comments") << QStringList{u"UPDATE \"Invoices\""_s, u"SET "_s, u"Comments = :Comments "_s, u"WHERE Number = 1"_s}
                                             << Parameters{ws(u"Comments"_s, u"paid"_s)} << -1;
    // The type is bound as lower-case normal against the seeded Normal, and the invoice is
    // addressed as Number 1.
    QTest::newRow("search invoices")
        << QStringList{u"SELECT * FROM Invoices WHERE "_s, u"Number=:InvoiceNumber"_s, u" AND "_s, u"OrderID = :OrderNumber"_s, u" AND "_s,
                       u"Date >= :StartDate AND Date <= :EndDate"_s, u" AND "_s, u"Type = :InvoiceType"_s, u" AND "_s,
                       u"StornoInvoiceNo = :StornoInvoiceNo"_s}
        << (Parameters{in(u"InvoiceNumber"_s, 1), in(u"OrderNumber"_s, 1), ws(u"InvoiceType"_s, u"normal"_s), in(u"StornoInvoiceNo"_s, 0)} + dayInterval())
        << 1;
    QTest::newRow("all invoices") << QStringList{u"SELECT * FROM Invoices"_s} << Parameters{} << 1;
    // Expenditures
    Parameters expenditureMatch = expenditureValues().mid(0, 4);
    expenditureMatch.append(dt(u"ExpenditureDate"_s, orderDate));
    QTest::newRow("find new expenditure")
        << QStringList{u"SELECT * FROM Expenditure WHERE ItemID=:ItemID AND Description=:Description AND Quantity=:Quantity AND Price=:Price AND ExpenditureDate=:ExpenditureDate"_s}
        << expenditureMatch << 1;
    QTest::newRow("update expenditure")
        << QStringList{u"UPDATE Expenditure"_s, u"SET "_s, u"ItemID = :ItemID,"_s, u"Description = :Description,"_s, u"Quantity = :Quantity,"_s,
                       u"Price = :Price,"_s, u"VAT = :VAT,"_s, u"ExpenditureDate = :ExpenditureDate,"_s, u"Comments = :Comments"_s,
                       u"WHERE ItemNo = 1"_s}
        << expenditureValues() << -1;
    QTest::newRow("delete expenditure") << QStringList{u"DELETE FROM Expenditure WHERE ItemNo = 1"_s} << Parameters{} << -1;
    QTest::newRow("expenditures in interval") << QStringList{u"SELECT * FROM Expenditure"_s, u"WHERE ExpenditureDate >= :StartDate AND ExpenditureDate <= :EndDate"_s}
                                              << dayInterval() << 1;
    // Description is bound as ink against the seeded Ink. The row is expected to match on the
    // exact orderDate and on the printer comment.
    QTest::newRow("search expenditures")
        << QStringList{u"SELECT * FROM Expenditure WHERE "_s, u"ItemNo=:ExpenditureID"_s, u" AND "_s, u"ItemID = :ItemID"_s, u" AND "_s,
                       u"Description = :Description"_s, u" AND "_s, u"Quantity = :Quantity"_s, u" AND "_s, u"Price = :Price"_s, u" AND "_s,
                       u"ExpenditureDate = :ExpenditureDate"_s, u" AND "_s, u"Comments LIKE :Comments"_s}
        << Parameters{in(u"ExpenditureID"_s, 1), in(u"ItemID"_s, 4), ws(u"Description"_s, u"ink"_s), in(u"Quantity"_s, 3),
                      cu(u"Price"_s, 125000), dt(u"ExpenditureDate"_s, orderDate), ws(u"Comments"_s, u"%printer%"_s)}
        << 1;
    // Reports and charts read the lines tables without quotes
    QTest::newRow("report's order lines") << QStringList{u"SELECT * FROM OrderDetails1"_s} << Parameters{} << 1;
    // Seed writes one order, so one row is expected.
    QTest::newRow("all orders") << QStringList{u"SELECT * FROM Orders"_s} << Parameters{} << 1;
    // Content categories
    QTest::newRow("load categories") << QStringList{u"SELECT * FROM ContentCategories ORDER BY Category"_s} << Parameters{} << 1;
    QTest::newRow("add category") << QStringList{u"INSERT INTO ContentCategories"_s, u"(Category) VALUES (:Name)"_s}
                                  << Parameters{ws(u"Name"_s, u"Weddings 2024"_s)} << -1;
}

// Each row gets a newly seeded database, so a statement that deletes or drops something in one row
// does not change the counts expected by the next.
void TestEmbeddedServerStatements::statementRuns()
{
    QFETCH(QStringList, lines);
    QFETCH(Parameters, parameters);
    QFETCH(int, rows);
    ServerTestDatabase db(m_server);
    seed(db);
    ResultSet result;
    // A DatabaseError thrown by run turns into a test failure that carries the server's message,
    // instead of an exception escaping the test.
    try {
        result = db.run(lines, parameters);
    } catch (const DatabaseError &error) {
        // QFAIL returns from the function, so the comparisons below are skipped for a statement
        // that failed.
        QFAIL(qPrintable(error.message()));
    }
    // An expected count of -1 requires a result without columns. Any other count requires columns,
    // even when there are zero rows.
    QCOMPARE(result.hasColumns, rows >= 0);
    if (rows >= 0)
        QCOMPARE(result.rows.size(), rows);
}

void TestEmbeddedServerStatements::identityOfTheInsertedRowIsFoundByItsValues()
{
    // Starts from the seeded contents, in which the one customer has CustomerID 1.
    ServerTestDatabase db(m_server);
    seed(db);
    // Same values as the seeded customer, so both rows satisfy customerMatch.
    db.run({u"INSERT INTO Customers"_s, customerInsert}, customerValues(true));
    // Only the 18 compared values are bound, so RegistrationDate and Comments play no part in the
    // match.
    const ResultSet matches = db.run({customerMatch}, customerValues(false));
    // Two customers with equal values: the last row the server returns is the newer one.
    QCOMPARE(columnValues(matches, u"CustomerID"_s), (QList<QVariant>{QVariant(qint64(1)), QVariant(qint64(2))}));
    // lastIdentity has to report the second insert's CustomerID, 2, even though the SELECT above
    // ran after that insert.
    QCOMPARE(db.connection.lastIdentity(), 2);
}

KALVORA_TEST_GUILESS_MAIN(TestEmbeddedServerStatements)
#include "tst_embedded_server_statements.moc"
