/*
 * Builds, as lists of lines, the statement texts that create the program's database and its tables
 * and fill them with their first rows. Table definitions are held as TableText values:
 * databaseDetailsTable gives the first, furtherTables the other twelve, and createTable turns any
 * of them into a CREATE TABLE statement. defaultCategories gives the category names that
 * addCategory's INSERT takes one at a time through :Name, and addDetail does the same for name and
 * value pairs. createOrderDetails gives one order's lines table, and the same text serves
 * SchemaUpgrade as the model for moving those tables together.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statement texts that create the program's database, line by line as
// the server receives them. Header only, so that the embedded server's own
// tests can run the program's real texts without the widgets.
namespace SchemaStatements {

using namespace Qt::Literals::StringLiterals;

// Seven lines. The name appears twice in double quotes: once as the database, and once with "_dat"
// added as the data file's logical name. fileName is the physical file, and sizeMB is written as a
// bare number, so name Studio with size 20 gives NAME = "Studio_dat", and SIZE = 20.
inline QStringList createDatabase(const QString &name, const QString &fileName, int sizeMB)
{
    return {u"CREATE DATABASE \""_s + name + u"\""_s,
            u"ON"_s,
            u"("_s,
            u"NAME = \""_s + name + u"_dat\","_s,
            u"FILENAME = \""_s + fileName + u"\","_s,
            u"SIZE = "_s + QString::number(sizeMB),
            u")"_s};
}

// One table's name and the lines that go between its parentheses, each exactly as the server
// receives it, separators included.
struct TableText {
    QString table;
    QStringList columnLines;
};

// Without the "USE" line: CREATE TABLE "T", (, the column lines, ).
inline QStringList createTable(const TableText &table)
{
    QStringList lines{u"CREATE TABLE \""_s + table.table + u"\""_s, u"("_s};
    // Column lines are copied unchanged, so every separating comma comes from the lines themselves
    // and createTable adds none.
    lines += table.columnLines;
    lines.append(u")"_s);
    return lines;
}

// Made before every other table; Name is UNIQUE, so each detail name can be stored only once.
inline TableText databaseDetailsTable()
{
    return {u"DatabaseDetails"_s, {u"Name NVARCHAR(255) NOT NULL UNIQUE,"_s, u"Value NVARCHAR(255) NOT NULL,"_s}};
}

// The twelve tables made after DatabaseDetails, in the order of creation.
inline QList<TableText> furtherTables()
{
    // VAT columns are NUMERIC(8,3): at most five digits before the point and three after, so
    // 99999.999 is the largest rate they hold. Customers, Orders, Expenditure, Units and Invoices
    // number their rows with IDENTITY, while Items and ExpenditureItems take their ItemID from the
    // caller.
    return {
        {u"Customers"_s,
         {u"CustomerID INT IDENTITY(1,1) NOT NULL,"_s, u"Name NVARCHAR(255) NOT NULL,"_s,
          u"CompanyName NVARCHAR(255),"_s, u"ContactName NVARCHAR(255),"_s, u"Address NVARCHAR(255),"_s,
          u"City NVARCHAR(255),"_s, u"PostalCode NVARCHAR(255),"_s, u"State NVARCHAR(255),"_s,
          u"ShipAddress NVARCHAR(255),"_s, u"ShipCity NVARCHAR(255),"_s, u"ShipPostalCode NVARCHAR(255),"_s,
          u"ShipState NVARCHAR(255),"_s, u"Telephone VARCHAR(255),"_s, u"Mobile VARCHAR(255),"_s,
          u"Fax VARCHAR(255),"_s, u"Email NVARCHAR(255),"_s, u"HomePage NVARCHAR(255),"_s,
          u"RegistrationDate DATETIME,"_s, u"VATNumber NVARCHAR(255),"_s, u"EUVATNumber NVARCHAR(255),"_s,
          u"Comments NTEXT,"_s, u"PRIMARY KEY (CustomerID)"_s}},
        {u"Orders"_s,
         {u"OrderID INT IDENTITY(1,1) NOT NULL,"_s, u"CustomerID INT NOT NULL,"_s, u"Quantity INT NOT NULL,"_s,
          u"OrderDate DATETIME NOT NULL,"_s, u"DueDate DATETIME NOT NULL,"_s, u"PaymentDate DATETIME NOT NULL,"_s,
          u"PaymentMode NVARCHAR(255) NOT NULL,"_s, u"Completed BIT,"_s, u"Comments NTEXT,"_s,
          u"PRIMARY KEY (OrderID)"_s}},
        {u"Items"_s,
         {u"ItemID INT NOT NULL UNIQUE,"_s, u"ItemNo INT NOT NULL UNIQUE,"_s, u"Description NVARCHAR(255) NOT NULL,"_s,
          u"Unit NVARCHAR(255),"_s, u"Price MONEY NOT NULL,"_s, u"VAT NUMERIC(8,3) NOT NULL,"_s,
          u"Code NVARCHAR(255),"_s, u"PRIMARY KEY (ItemID)"_s}},
        {u"Expenditure"_s,
         {u"ItemNo INT IDENTITY(1,1) NOT NULL,"_s, u"ItemID INT NOT NULL,"_s, u"Description NVARCHAR(255) NOT NULL,"_s,
          u"Quantity INT NOT NULL,"_s, u"Price MONEY NOT NULL,"_s, u"VAT NUMERIC(8,3) NOT NULL,"_s,
          u"ExpenditureDate DATETIME NOT NULL,"_s, u"Comments NTEXT, "_s, u"PRIMARY KEY (ItemNo)"_s}},
        {u"ExpenditureItems"_s,
         {u"ItemID INT NOT NULL UNIQUE,"_s, u"ItemNo INT NOT NULL UNIQUE,"_s, u"Description NVARCHAR(255) NOT NULL,"_s,
          u"Price MONEY NOT NULL,"_s, u"VAT NUMERIC(8,3) NOT NULL,"_s, u"PRIMARY KEY (ItemID)"_s}},
        {u"PhotoStudioDetails"_s,
         {u"Name NVARCHAR(255),"_s, u"CompanyName NVARCHAR(255),"_s, u"ContactName NVARCHAR(255),"_s,
          u"Address NVARCHAR(255),"_s, u"City NVARCHAR(255),"_s, u"PostalCode NVARCHAR(255),"_s, u"State NVARCHAR(255), "_s,
          u"Telephone NVARCHAR(255), "_s, u"Mobile NVARCHAR(255), "_s, u"Fax NVARCHAR(255), "_s,
          u"Email NVARCHAR(255), "_s, u"HomePage NVARCHAR(255), "_s, u"AdditionalInformation NVARCHAR(255), "_s,
          u"OrderPrintNote NTEXT, "_s, u"InvoiceNumberPrefix NVARCHAR(255), "_s}},
        {u"PhotoStudioLogo"_s, {u"Picture VARBINARY(MAX),"_s, u"MIMEType NVARCHAR(255),"_s}},
        {u"VATs"_s, {u"VAT NUMERIC(8,3) NOT NULL UNIQUE,"_s}},
        {u"PaymentModes"_s, {u"PaymentMode NVARCHAR(255) NOT NULL UNIQUE,"_s}},
        {u"Units"_s, {u"ID INT IDENTITY(1,1) NOT NULL,"_s, u"Unit NVARCHAR(255) NOT NULL UNIQUE,"_s, u"PRIMARY KEY (ID)"_s}},
        {u"Invoices"_s,
         {u"Number INT IDENTITY(1,1) NOT NULL,"_s, u"OrderID INT NOT NULL,"_s, u"Date DATETIME NOT NULL,"_s,
          u"Type NVARCHAR(255),"_s, u"StornoInvoiceNo INT,"_s, u"Comments NTEXT, "_s, u"PRIMARY KEY (Number)"_s}},
        {u"ContentCategories"_s, {u"Category NVARCHAR(255) NOT NULL UNIQUE,"_s}},
    };
}

// Fourteen names for the Category column of ContentCategories, whose UNIQUE constraint is why no
// name appears twice here.
inline QStringList defaultCategories()
{
    return {u"Drafts"_s,          u"Scenery"_s,    u"Landscape"_s,       u"Published"_s, u"Still life"_s,
            u"Portraits"_s,       u"Wedding photos"_s, u"Wildlife"_s,    u"Sports"_s,    u"Fashion"_s,
            u"Studio shooting"_s, u"Scientific"_s, u"Videos SD"_s,       u"Videos HD"_s};
}

// Because Name is UNIQUE, adding a detail whose name is already stored fails instead of replacing
// its value.
inline QStringList addDetail()
{
    return {u"INSERT INTO DatabaseDetails"_s, u"(Name, Value) VALUES (:DetailName, :DataValue)"_s};
}

// Run once per category with :Name bound; a name already present is refused by the UNIQUE Category
// column.
inline QStringList addCategory()
{
    return {u"INSERT INTO ContentCategories"_s, u"(Category) VALUES (:Name)"_s};
}

// The lines table of one order.
inline QStringList createOrderDetails(qint32 orderId)
{
    // The number is written in decimal inside the quoted name, so order 42 gives "OrderDetails42".
    // SchemaUpgrade passes 0 and joins the lines with CR LF to send the model that numbered tables
    // are compared against. The last column line has no comma because ")" follows it.
    return {u"CREATE TABLE \"OrderDetails"_s + QString::number(orderId) + u"\""_s,
            u"("_s,
            u"Type NVARCHAR(255) NOT NULL,"_s,
            u"Description NVARCHAR(255) NOT NULL,"_s,
            u"Unit NVARCHAR(255),"_s,
            u"Quantity INT NOT NULL,"_s,
            u"Price MONEY NOT NULL,"_s,
            u"VAT NUMERIC(8,3) NOT NULL,"_s,
            u"Discount NUMERIC(8,3),"_s,
            u"Comments NTEXT"_s,
            u")"_s};
}

} // namespace SchemaStatements
