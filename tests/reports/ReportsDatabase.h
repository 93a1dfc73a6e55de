/*
 * Creates a new program database with a unique name on the embedded server, or on the server of a
 * connection string, and writes rows with the same statement texts the stores use. Helpers fill
 * Orders together with one OrderDetails<id> table per order, Invoices, Expenditure, Items and
 * ExpenditureItems. The constructor must finish before any helper runs, because every insert goes
 * through `holder`. Money is passed as ten-thousandths currency parameters, and dates as
 * wall-clock date-times.
 */
#pragma once

#include "ServerTestDatabase.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"
#include "money/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A fresh program database on the embedded server, filled the way the
// orders, invoices and expenditures stores write their rows (their own
// statement texts), for the report, chart and page tests.
class ReportsDatabase {
public:
    // One row of an order's lines table. Type also names the line, since addOrder stores the
    // description as "Item <Type>".
    struct Line {
        QString Type; // the item ID in decimal
        qint32 Quantity = 1;
        Money Price;
        double VAT = 0;
        std::optional<double> Discount; // nullopt stores NULL
    };

    // For example, money(14.49) gives the Money value of 14.49.
    static Money money(double amount) { return Money::fromDouble(amount); }
    // Defaults to noon, so at(2024, 3, 5) is 5 March 2024 at 12:00 wall-clock time.
    static QDateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
    {
        return WallClockDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
    }

    // On the embedded server, or on the server of `connectionString`.
    explicit ReportsDatabase(const QString &connectionString = QString())
        : settings(ProgramSettings::Environment{ComputerName(), QString()})
    {
        // The server instance has to exist before a database can be created on it.
        EnsureDefaultInstance();
        // A unique name keeps databases of different tests on the same server apart.
        const QString name = ServerTestDatabase::uniqueName(u"ReportsDb"_s);
        // The trailing slash lets the constructor build the file path as dataFolder() + name +
        // ".mdf".
        settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
        settings.setDatabaseName(name);
        settings.setCurrency(u"USD America (United States of America), Dollars"_s);
        if (!connectionString.isEmpty())
            settings.setConnectionString(connectionString);
        // The holder is built from `settings`, so every setting above must be set first.
        holder = std::make_unique<DatabaseHolder>(settings);
        // Only the embedded server gets a file path such as <data folder>/<name>.mdf. With a
        // connection string the path is empty.
        CreateProgramDatabase(*holder, name,
                              connectionString.isEmpty() ? settings.dataFolder() + name + u".mdf"_s : QString(), 5);
    }

    // An order with its lines table and lines; returns its ID.
    qint32 addOrder(const QDateTime &orderDate, qint32 quantity, bool completed, const QList<Line> &lines)
    {
        // One frame serves the order insert, the identity lookup and the creation of the lines
        // table.
        DatabaseFrame frame(*holder);
        // The same values serve both the insert and the identity lookup. Every order belongs to
        // customer 1, and its due and payment dates are both seven days after the order date.
        const Parameters values{Parameter::integer(u"CustomerID"_s, 1),
                                Parameter::integer(u"Quantity"_s, quantity),
                                Parameter::dateTime(u"OrderDate"_s, orderDate),
                                Parameter::dateTime(u"DueDate"_s, orderDate.addDays(7)),
                                Parameter::dateTime(u"PaymentDate"_s, orderDate.addDays(7)),
                                Parameter::wideString(u"PaymentMode"_s, u"Cash"_s),
                                Parameter::boolean(u"Completed"_s, completed),
                                Parameter::wideString(u"Comments"_s, QString())};
        frame.execute({u"INSERT INTO Orders"_s,
                       u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) "
                       u"VALUES (:CustomerID, :Quantity, :OrderDate, :DueDate, :PaymentDate, :PaymentMode, "
                       u":Completed, :Comments)"_s},
                      values);
        // Looks up the OrderID of the row just inserted, filtering on CustomerID=:CustomerID with
        // the same parameters.
        const qint32 id = frame.findInsertedIdentity(u"Orders"_s, {u"CustomerID=:CustomerID"_s}, values,
                                                     u"OrderID"_s);
        // Each order has its own lines table named after its ID, so order 3 gets "OrderDetails3".
        // The table must exist before the lines are inserted.
        frame.execute(SchemaStatements::createOrderDetails(id));
        for (const Line &line : lines) {
            // The table name is quoted because it is built from the ID. A line with no Discount
            // stores a typed Float NULL instead of 0.
            frame.execute({u"INSERT INTO \"OrderDetails"_s + QString::number(id) + u"\""_s,
                           u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES "
                           u"(:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
                          {Parameter::wideString(u"ItemType"_s, line.Type),
                           Parameter::wideString(u"Description"_s, u"Item "_s + line.Type),
                           Parameter::wideString(u"ItemUnit"_s, u"pcs"_s),
                           Parameter::integer(u"Quantity"_s, line.Quantity),
                           Parameter::currency(u"Price"_s, line.Price.tenThousandths()),
                           Parameter::floating(u"VAT"_s, line.VAT),
                           line.Discount ? Parameter::floating(u"Discount"_s, *line.Discount)
                                         : Parameter::null(u"Discount"_s, ParameterType::Float),
                           Parameter::wideString(u"Comments"_s, QString())});
        }
        return id;
    }

    // The invoice type is stored as given, for example "Normal". The default stornoOf of 0 is
    // stored as a StornoInvoiceNo of 0, not as NULL.
    void addInvoice(qint32 orderId, const QDateTime &date, const QString &type, qint32 stornoOf = 0)
    {
        ExecuteStatement(*holder,
                         {u"INSERT INTO Invoices"_s,
                          u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, "
                          u":StornoInvoiceNo)"_s},
                         {Parameter::integer(u"OrderID"_s, orderId), Parameter::dateTime(u"InvoiceDate"_s, date),
                          Parameter::wideString(u"InvoiceType"_s, type),
                          Parameter::integer(u"StornoInvoiceNo"_s, stornoOf)});
    }

    // An empty description is stored as "Item <itemId>", so item 2 becomes "Item 2".
    void addExpenditure(qint32 itemId, qint32 quantity, Money price, double vat, const QDateTime &date,
                        const QString &description = QString())
    {
        ExecuteStatement(*holder,
                         {u"INSERT INTO Expenditure"_s,
                          u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, "
                          u":Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s},
                         {Parameter::integer(u"ItemID"_s, itemId),
                          Parameter::wideString(u"Description"_s,
                                                description.isEmpty() ? u"Item "_s + QString::number(itemId)
                                                                      : description),
                          Parameter::integer(u"Quantity"_s, quantity),
                          Parameter::currency(u"Price"_s, price.tenThousandths()),
                          Parameter::floating(u"VAT"_s, vat), Parameter::dateTime(u"ExpenditureDate"_s, date),
                          Parameter::wideString(u"Comments"_s, QString())});
    }

    // A row of the price list (Items), at catalogue position `itemNo`.
    void addItem(qint32 itemNo, qint32 itemId, const QString &name, Money price = {}, double vat = 0)
    {
        // The unit is always "pcs" and the code is always empty.
        ExecuteStatement(*holder,
                         {u"INSERT INTO Items"_s,
                          u"(ItemNo, ItemID, Description, Unit, Price, VAT, Code) VALUES (:ItemNo, :ItemID, "
                          u":Description, :ItemUnit, :Price, :VAT, :Code)"_s},
                         {Parameter::integer(u"ItemNo"_s, itemNo), Parameter::integer(u"ItemID"_s, itemId),
                          Parameter::wideString(u"Description"_s, name), Parameter::wideString(u"ItemUnit"_s, u"pcs"_s),
                          Parameter::currency(u"Price"_s, price.tenThousandths()), Parameter::floating(u"VAT"_s, vat),
                          Parameter::wideString(u"Code"_s, QString())});
    }

    // A row of the expenditure item catalogue (ExpenditureItems).
    void addExpenditureItem(qint32 itemNo, qint32 itemId, const QString &name, Money price = {}, double vat = 0)
    {
        ExecuteStatement(*holder,
                         {u"INSERT INTO ExpenditureItems"_s,
                          u"(ItemNo, ItemID, Description, Price, VAT) VALUES (:ItemNo, :ItemID, :Description, "
                          u":Price, :VAT)"_s},
                         {Parameter::integer(u"ItemNo"_s, itemNo), Parameter::integer(u"ItemID"_s, itemId),
                          Parameter::wideString(u"Description"_s, name),
                          Parameter::currency(u"Price"_s, price.tenThousandths()), Parameter::floating(u"VAT"_s, vat)});
    }

    // Only the lines table is dropped; the order's row in Orders stays.
    void dropLinesTable(qint32 orderId)
    {
        ExecuteStatement(*holder, {u"DROP TABLE \"OrderDetails"_s + QString::number(orderId) + u"\""_s});
    }

    // Public so that tests can pass it to pages. Declared before `holder`, so it is constructed
    // first and the holder's constructor sees the finished settings.
    ProgramSettings settings;
    // Owns the database connection that every helper uses. It is created in the constructor body
    // after the settings are filled.
    std::unique_ptr<DatabaseHolder> holder;
};
