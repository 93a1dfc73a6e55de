#pragma once

#include "db/DatabaseAccess.h"
#include "db/ListFill.h"
#include "money/Money.h"
#include "money/OrderLinePricing.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values of one order (a row of Orders without its ID).
struct OrderValues {
    qint32 CustomerID = 0;
    qint32 Quantity = 1; // how many times the whole order is supplied
    QDateTime OrderDate;
    QDateTime DueDate;
    QDateTime PaymentDate; // "Payment Due"
    QString PaymentMode;
    bool Completed = false;
    QString Comments;
};

// The values of one order line (a row of the order's lines table).
struct OrderDetailValues {
    qint32 ItemType = 0; // the catalogue item's ID; identifies the line in its order
    QString Description;
    QString Unit;
    qint32 Quantity = 1;
    Money Price; // unit price, net of VAT
    double VAT = 0; // percent
    double Discount = 0; // percent
    QString Comments;
};

// The criteria of the multi-field order search. A criterion counts when its
// number is not 0, its date or flag is given, or its text is not empty; the
// dates match their whole day.
struct OrderSearchCriteria {
    qint32 OrderID = 0;
    qint32 CustomerID = 0;
    qint32 Quantity = 0;
    std::optional<QDateTime> OrderDate = std::nullopt;
    std::optional<QDateTime> DueDate = std::nullopt;
    std::optional<QDateTime> PaymentDate = std::nullopt;
    std::optional<QString> PaymentMode = std::nullopt;
    std::optional<bool> Completed = std::nullopt;
    QString Comments = QString();
};

// Whether a search has anything to search by: a non-zero number, a date,
// payment mode or status, or a comment text.
bool HasOrderSearchCriterion(const OrderSearchCriteria &criteria);

// Columns of the order list (ListViewOrders); column 0 is the row's caption.
enum OrdersListColumn {
    OrdersCustomerID = 0,
    OrdersID,
    OrdersQuantity,
    OrdersOrderDate,
    OrdersDueDate,
    OrdersPaymentDate,
    OrdersPaymentMode,
    OrdersCompleted,
    OrdersComments,
    OrdersColumnCount
};

// "Customer ID", "ID", "Quantity", ... "Comments", in list order.
QStringList OrdersColumnCaptions();

// The name of order `orderId`'s lines table: "OrderDetails" and the ID in
// decimal, never padded (OrderDetails7, OrderDetails1234).
QString OrderDetailsTableName(qint32 orderId);

// The order list row of one order: the customer ID as caption, then the
// order ID, quantity, the three dates (short date and long time, without
// the time at midnight), payment mode, "Yes" or "No", comments.
QStringList OrderListRow(qint32 orderId, const OrderValues &order, const QLocale &locale);

// The store's own insert of an order and of one line of an order's lines
// table, statement and parameters: also for filling a database in bulk.
struct InsertStatement {
    QStringList lines;
    Parameters parameters;
};
InsertStatement InsertOrderStatement(const OrderValues &order);
InsertStatement InsertOrderDetailStatement(qint32 orderId, const OrderDetailValues &line);

// The orders and order lines store: the Orders table and one lines table
// per order, "OrderDetails" + ID, made with its order and dropped with it.
// Every operation runs in a database frame of the holder; errors arrive as
// DatabaseError (or MoneyError for amounts out of range), the store shows
// no messages. Lists are written into a ListFill, priced by the order line
// rules; fills of more than 100 rows report their progress through it.
class OrdersStore {
public:
    explicit OrdersStore(DatabaseHolder &holder);

    // Adds the order and creates its lines table as one unit of work: when
    // either fails, neither the row nor the table is left. Returns the new
    // order's ID, the identity that this insert was given (never another
    // row's with equal values).
    qint32 DatabaseAddOrder(const OrderValues &order);
    // Changes order `orderId`; false, with nothing changed, when no order
    // has that ID.
    bool DatabaseUpdateOrder(qint32 orderId, const OrderValues &order);
    // Deletes the order and drops its lines table as one unit of work. An
    // order whose lines table is missing is deleted all the same. Its
    // invoices and content folder stay.
    void DatabaseDeleteOrder(qint32 orderId);

    // The order lists; `completed` filters by status when given.
    void DatabaseLoadAllOrders(ListFill &list);
    void DatabaseLoadCustomerOrders(qint32 customerId, std::optional<bool> completed, ListFill &list);
    void DatabaseLoadOrdersByOrderDate(const QDateTime &start, const QDateTime &end, std::optional<bool> completed,
                                       ListFill &list);
    void DatabaseLoadOrdersByDueDate(const QDateTime &start, const QDateTime &end, std::optional<bool> completed,
                                     ListFill &list);
    // Lists the orders that match every given criterion; true when at
    // least one was listed. With no criterion nothing is sent to the server
    // and the list is left as it is (see HasOrderSearchCriterion).
    bool DatabaseSearchOrders(const OrderSearchCriteria &criteria, ListFill &list);

    // The customer of an order, 0 when no order has that ID.
    qint32 DatabaseGetOrderCustomerID(qint32 orderId);
    // One order, nullopt when no order has that ID.
    std::optional<OrderValues> DatabaseGetOrder(qint32 orderId);

    void DatabaseAddOrderDetail(qint32 orderId, const OrderDetailValues &line);
    // Changes every line of the order with line.ItemType; false, with
    // nothing changed, when the order has no such line.
    bool DatabaseUpdateOrderDetail(qint32 orderId, const OrderDetailValues &line);
    void DatabaseDeleteOrderDetail(qint32 orderId, qint32 itemType);
    // The order's lines as stored, in the order the server returns them.
    QList<OrderLineFields> DatabaseReadOrderDetails(qint32 orderId);
    // The order-lines list: one priced row per line (the order line
    // columns), in the order the server returns them.
    void DatabaseLoadOrderDetails(qint32 orderId, ListFill &list);

private:
    // Each runs as one unit of work.
    qint32 addOrder(const OrderValues &order);
    bool updateOrder(qint32 orderId, const OrderValues &order);
    void deleteOrder(qint32 orderId);
    bool updateOrderDetail(qint32 orderId, const OrderDetailValues &line);
    // Lists the result of the query; returns its row count.
    int fillOrdersList(const QStringList &lines, const Parameters &parameters, ListFill &list);

    DatabaseHolder &m_holder;
};
