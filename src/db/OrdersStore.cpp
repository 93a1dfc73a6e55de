/*
 * Stores orders in the Orders table and each order's lines in its own table, named OrderDetails
 * plus the order ID. Each public method that changes several things hands a private worker to
 * RunUnitOfWork; the worker opens a UnitOfWork on the holder and commits only after all of its
 * steps. The list methods build statement lines and parameters, open the query and pass the rows
 * to a ListFill through fillList, which calls end(false) when an error escapes. searchConditions
 * is shared by HasOrderSearchCriterion and DatabaseSearchOrders, so the two always agree on
 * whether any criterion is set.
 */
#include "OrdersStore.h"

#include "db/SchemaStatements.h"
#include "money/NumberFormat.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ordersListProgress = u"Loading orders list..."_s;
const QString orderDetailsProgress = u"Loading order's details list..."_s;

// The quotes let the generated name stand as one identifier; order 42 gives "OrderDetails42" with
// the quotes included.
QString quotedDetailsTable(qint32 orderId)
{
    return u"\""_s + OrderDetailsTableName(orderId) + u"\""_s;
}

// The order of these parameters matters: addOrder picks them by position (0, 1, 2, 3 and 5 are
// CustomerID, Quantity, OrderDate, DueDate and PaymentMode).
Parameters orderParameters(const OrderValues &order)
{
    return {Parameter::integer(u"CustomerID"_s, order.CustomerID),
            Parameter::integer(u"Quantity"_s, order.Quantity),
            Parameter::dateTime(u"OrderDate"_s, order.OrderDate),
            Parameter::dateTime(u"DueDate"_s, order.DueDate),
            Parameter::dateTime(u"PaymentDate"_s, order.PaymentDate),
            Parameter::wideString(u"PaymentMode"_s, order.PaymentMode),
            Parameter::boolean(u"Completed"_s, order.Completed),
            Parameter::wideString(u"Comments"_s, order.Comments)};
}

// ItemType must stay first, because updateOrderDetail drops the first parameter and writes the
// type into the statement instead. The type is stored as text and the price as ten-thousandths.
Parameters orderDetailParameters(const OrderDetailValues &line)
{
    return {Parameter::wideString(u"ItemType"_s, QString::number(line.ItemType)),
            Parameter::wideString(u"Description"_s, line.Description),
            Parameter::wideString(u"ItemUnit"_s, line.Unit),
            Parameter::integer(u"Quantity"_s, line.Quantity),
            Parameter::currency(u"Price"_s, line.Price.tenThousandths()),
            Parameter::floating(u"VAT"_s, line.VAT),
            Parameter::floating(u"Discount"_s, line.Discount),
            Parameter::wideString(u"Comments"_s, line.Comments)};
}

// Without a status nothing is added. The added line starts with AND, so the caller's lines must
// already end in a WHERE condition.
void addStatusCondition(QStringList &lines, Parameters &parameters, std::optional<bool> completed)
{
    if (!completed)
        return;
    lines.append(u"AND Completed = :Completed"_s);
    parameters.append(Parameter::boolean(u"Completed"_s, *completed));
}

// Every caller compares inclusively (>= and <=), so rows at exactly start or end are included.
Parameters intervalParameters(const QDateTime &start, const QDateTime &end)
{
    return {Parameter::dateTime(u"StartDate"_s, start), Parameter::dateTime(u"EndDate"_s, end)};
}

// Reads the result's current row; the caller must have positioned it first.
OrderValues orderOfRow(const QueryResult &result)
{
    OrderValues order;
    order.CustomerID = result.field(u"CustomerID"_s).asInteger();
    order.Quantity = result.field(u"Quantity"_s).asInteger();
    order.OrderDate = result.field(u"OrderDate"_s).asDateTime();
    order.DueDate = result.field(u"DueDate"_s).asDateTime();
    order.PaymentDate = result.field(u"PaymentDate"_s).asDateTime();
    order.PaymentMode = result.field(u"PaymentMode"_s).asText();
    order.Completed = result.field(u"Completed"_s).asBoolean();
    order.Comments = result.field(u"Comments"_s).asText();
    return order;
}

// The orders list's texts of a result, as OrderListRow writes them, made
// when the list shows a cell.
class OrderRowTexts : public RowTexts {
public:
    // m_result is declared before m_texts, so it is initialized first and FieldTexts is built from
    // the moved-in result. The field list sets the column indices: 0 is CustomerID, 1 OrderID, 2
    // Quantity and 7 Completed.
    explicit OrderRowTexts(QueryResult result)
        : m_result(std::move(result))
        , m_texts(m_result, {u"CustomerID"_s, u"OrderID"_s, u"Quantity"_s, u"OrderDate"_s, u"DueDate"_s,
                             u"PaymentDate"_s, u"PaymentMode"_s, u"Completed"_s, u"Comments"_s})
    {
    }

    int rowCount() const override { return m_result.rowCount(); }
    int columnCount() const override { return m_texts.fieldCount(); }
    QString text(int row, int column) const override
    {
        // Columns 0 to 2 are integers and column 7 shows Yes or No, the same texts OrderListRow
        // writes; the other columns come as their field text.
        switch (column) {
        case 0:
        case 1:
        case 2:
            return m_texts.integerText(row, column);
        case 7:
            return m_texts.boolean(row, column) ? u"Yes"_s : u"No"_s;
        default:
            return m_texts.text(row, column);
        }
    }

private:
    const QueryResult m_result;
    const FieldTexts m_texts;
};

OrderLineFields orderLineOfRow(const QueryResult &result)
{
    OrderLineFields line;
    line.description = result.field(u"Description"_s).asText();
    line.type = result.field(u"Type"_s).asText();
    line.unit = result.field(u"Unit"_s).asText();
    line.quantity = result.field(u"Quantity"_s).asInteger();
    line.price = Money::fromTenThousandths(result.field(u"Price"_s).asCurrency());
    line.vatPercent = result.field(u"VAT"_s).asFloat();
    // A NULL discount leaves discountPercent at its default instead of reading a value from it.
    const FieldValue discount = result.field(u"Discount"_s);
    if (!discount.isNull())
        line.discountPercent = discount.asFloat();
    line.comments = result.field(u"Comments"_s).asText();
    return line;
}

// Runs the fill of `rowCount` rows; end() comes also when an error passes.
template <typename AddRows>
void fillList(ListFill &list, int rowCount, const QString &progressText, AddRows &&addRows)
{
    // begin comes before the try, so if begin itself throws, end is not called; after that point,
    // any error produces end(false) and is rethrown unchanged.
    list.begin(rowCount, progressText);
    try {
        addRows();
    } catch (...) {
        list.end(false);
        throw;
    }
    list.end(true);
}

// One condition of the order search: its line and its values.
struct SearchCondition {
    QString line;
    Parameters parameters;
};

// A criterion counts when a number is non-zero, an optional is given, or the comments are
// non-empty. A given but empty payment mode still counts and matches only an empty mode.
QList<SearchCondition> searchConditions(const OrderSearchCriteria &criteria)
{
    QList<SearchCondition> conditions;
    if (criteria.OrderID != 0)
        conditions.append({u"OrderID=:OrderID"_s, {Parameter::integer(u"OrderID"_s, criteria.OrderID)}});
    if (criteria.CustomerID != 0)
        conditions.append(
            {u"CustomerID = :CustomerID"_s, {Parameter::integer(u"CustomerID"_s, criteria.CustomerID)}});
    if (criteria.Quantity != 0)
        conditions.append({u"Quantity = :Quantity"_s, {Parameter::integer(u"Quantity"_s, criteria.Quantity)}});
    // The parameter names are "Start" and "End" joined to the prefix, and they must match the
    // placeholders in the line: the prefix "DueDate" gives :StartDueDate and :EndDueDate. The
    // range covers the whole day, from StartOfDay to EndOfDay.
    const auto wholeDay = [](const QString &line, const QString &prefix, const QDateTime &day) {
        return SearchCondition{line,
                               {Parameter::dateTime(u"Start"_s + prefix, StartOfDay(day.date())),
                                Parameter::dateTime(u"End"_s + prefix, EndOfDay(day.date()))}};
    };
    if (criteria.OrderDate)
        conditions.append(wholeDay(u"OrderDate >= :StartDate AND OrderDate <= :EndDate"_s, u"Date"_s,
                                   *criteria.OrderDate));
    if (criteria.DueDate)
        conditions.append(wholeDay(u"DueDate >= :StartDueDate AND DueDate <= :EndDueDate"_s, u"DueDate"_s,
                                   *criteria.DueDate));
    if (criteria.PaymentDate)
        conditions.append(wholeDay(u"PaymentDate >= :StartPaymentDate AND PaymentDate <= :EndPaymentDate"_s,
                                   u"PaymentDate"_s, *criteria.PaymentDate));
    if (criteria.PaymentMode)
        conditions.append(
            {u"PaymentMode = :PaymentMode"_s, {Parameter::wideString(u"PaymentMode"_s, *criteria.PaymentMode)}});
    if (criteria.Completed)
        conditions.append({u"Completed = :Completed"_s, {Parameter::boolean(u"Completed"_s, *criteria.Completed)}});
    // The comments are wrapped in % for a match anywhere in the text: "rush" becomes "%rush%".
    if (!criteria.Comments.isEmpty())
        conditions.append({u"Comments LIKE :Comments"_s,
                           {Parameter::wideString(u"Comments"_s, u"%"_s + criteria.Comments + u"%"_s)}});
    return conditions;
}

} // namespace

// Uses the same condition list as the search, so it is true exactly when DatabaseSearchOrders
// would run a query.
bool HasOrderSearchCriterion(const OrderSearchCriteria &criteria)
{
    return !searchConditions(criteria).isEmpty();
}

InsertStatement InsertOrderStatement(const OrderValues &order)
{
    return {{u"INSERT INTO Orders"_s,
             u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) VALUES (:CustomerID, :Quantity, :OrderDate, :DueDate, :PaymentDate, :PaymentMode, :Completed, :Comments)"_s},
            orderParameters(order)};
}

InsertStatement InsertOrderDetailStatement(qint32 orderId, const OrderDetailValues &line)
{
    return {{u"INSERT INTO "_s + quotedDetailsTable(orderId),
             u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
            orderDetailParameters(line)};
}

// The captions follow the column order of OrderListRow and OrderRowTexts; a new column has to be
// added in all three.
QStringList OrdersColumnCaptions()
{
    return {u"Customer ID"_s, u"ID"_s,          u"Quantity"_s,     u"Order Date"_s, u"Due Date"_s,
            u"Payment Due Date"_s, u"Payment Mode"_s, u"Completed"_s, u"Comments"_s};
}

QString OrderDetailsTableName(qint32 orderId)
{
    return u"OrderDetails"_s + QString::number(orderId);
}

QStringList OrderListRow(qint32 orderId, const OrderValues &order, const QLocale &locale)
{
    return {QString::number(order.CustomerID),
            QString::number(orderId),
            QString::number(order.Quantity),
            FormatDateTimeShort(order.OrderDate, locale),
            FormatDateTimeShort(order.DueDate, locale),
            FormatDateTimeShort(order.PaymentDate, locale),
            order.PaymentMode,
            order.Completed ? u"Yes"_s : u"No"_s,
            order.Comments};
}

OrdersStore::OrdersStore(DatabaseHolder &holder)
    : m_holder(holder)
{
}

qint32 OrdersStore::DatabaseAddOrder(const OrderValues &order)
{
    return RunUnitOfWork([&] { return addOrder(order); });
}

qint32 OrdersStore::addOrder(const OrderValues &order)
{
    const InsertStatement insert = InsertOrderStatement(order);
    const Parameters &values = insert.parameters;
    UnitOfWork unit(m_holder);
    unit.execute(insert.lines, values);
    // The identity of this very insert: looking the row up by its values
    // would find an equal order of the same customer just as well.
    const Parameters matchValues{values.at(0), values.at(1), values.at(2), values.at(3), values.at(5)};
    // Uses CustomerID, Quantity, DueDate, OrderDate and PaymentMode; PaymentDate, Completed and
    // Comments are not matched.
    const qint32 orderId = unit.findInsertedIdentity(
        u"Orders"_s,
        {u"CustomerID=:CustomerID"_s, u"Quantity=:Quantity"_s, u"DueDate=:DueDate"_s, u"OrderDate=:OrderDate"_s,
         u"PaymentMode=:PaymentMode"_s},
        matchValues, u"OrderID"_s);
    // A non-positive identity counts as failure; throwing here means commit is never reached and
    // no details table is created.
    if (orderId <= 0)
        throw DatabaseError(u"The new order's number could not be read back."_s);
    // The lines table is created in the same unit as the order row, so a committed order always
    // has its lines table.
    unit.execute(SchemaStatements::createOrderDetails(orderId));
    unit.commit();
    return orderId;
}

bool OrdersStore::DatabaseUpdateOrder(qint32 orderId, const OrderValues &order)
{
    return RunUnitOfWork([&] { return updateOrder(orderId, order); });
}

bool OrdersStore::updateOrder(qint32 orderId, const OrderValues &order)
{
    const QString id = QString::number(orderId);
    UnitOfWork unit(m_holder);
    // The ID is written into the statement as number text. When no row has it, the result is false
    // and nothing is updated.
    if (unit.open({u"SELECT * FROM Orders WHERE OrderID = "_s + id}).isEmpty())
        return false;
    unit.execute({u"UPDATE Orders"_s, u"SET "_s, u"Quantity = :Quantity,"_s, u"CustomerID = :CustomerID,"_s,
                  u"OrderDate = :OrderDate,"_s, u"DueDate = :DueDate,"_s, u"PaymentDate = :PaymentDate,"_s,
                  u"PaymentMode = :PaymentMode,"_s, u"Completed = :Completed,"_s, u"Comments = :Comments"_s,
                  u"WHERE OrderID = "_s + id},
                 orderParameters(order));
    unit.commit();
    return true;
}

void OrdersStore::DatabaseDeleteOrder(qint32 orderId)
{
    RunUnitOfWork([&] { deleteOrder(orderId); });
}

void OrdersStore::deleteOrder(qint32 orderId)
{
    const QString id = QString::number(orderId);
    // This must equal the server's message exactly; any other wording of the missing-table error
    // ends the deletion.
    const QString missingTable = u"Invalid object name '"_s + OrderDetailsTableName(orderId) + u"'."_s;
    UnitOfWork unit(m_holder);
    // The order row is deleted first; the lines table is dropped in the same unit only if it
    // exists.
    unit.execute({u"DELETE FROM Orders WHERE OrderID = "_s + id});
    bool tableExists = true;
    try {
        // "WHERE 1 = 0" returns no rows, so this only checks that the table exists.
        unit.open({u"SELECT * FROM "_s + quotedDetailsTable(orderId) + u" WHERE 1 = 0"_s});
    } catch (const DatabaseError &error) {
        // A lines table removed by other means must not keep its order
        // from being deleted; any other error ends the deletion.
        if (error.message() != missingTable)
            throw;
        tableExists = false;
    }
    if (tableExists)
        unit.execute({u"DROP TABLE "_s + quotedDetailsTable(orderId)});
    unit.commit();
}

int OrdersStore::fillOrdersList(const QStringList &lines, const Parameters &parameters, ListFill &list)
{
    // The row count is read before the result is moved into the shared texts.
    QueryResult result = OpenQuery(m_holder, lines, parameters);
    const int rowCount = result.rowCount();
    // The texts are shared with the list and made only when a cell is asked for.
    const auto texts = std::make_shared<const OrderRowTexts>(std::move(result));
    fillList(list, rowCount, ordersListProgress, [&] { list.addRows(texts); });
    return rowCount;
}

void OrdersStore::DatabaseLoadAllOrders(ListFill &list)
{
    fillOrdersList({u"SELECT * FROM Orders"_s}, {}, list);
}

void OrdersStore::DatabaseLoadCustomerOrders(qint32 customerId, std::optional<bool> completed, ListFill &list)
{
    // The customer ID goes into the statement as number text, and the optional status appends "AND
    // Completed = ..." after it.
    QStringList lines{u"SELECT * FROM Orders WHERE CustomerID = "_s + QString::number(customerId)};
    Parameters parameters;
    addStatusCondition(lines, parameters, completed);
    fillOrdersList(lines, parameters, list);
}

void OrdersStore::DatabaseLoadOrdersByOrderDate(const QDateTime &start, const QDateTime &end,
                                                std::optional<bool> completed, ListFill &list)
{
    QStringList lines{u"SELECT * FROM Orders"_s, u"WHERE OrderDate >= :StartDate AND OrderDate <= :EndDate"_s};
    Parameters parameters = intervalParameters(start, end);
    addStatusCondition(lines, parameters, completed);
    fillOrdersList(lines, parameters, list);
}

void OrdersStore::DatabaseLoadOrdersByDueDate(const QDateTime &start, const QDateTime &end,
                                              std::optional<bool> completed, ListFill &list)
{
    QStringList lines{u"SELECT * FROM Orders"_s, u"WHERE DueDate >= :StartDate AND DueDate <= :EndDate"_s};
    Parameters parameters = intervalParameters(start, end);
    addStatusCondition(lines, parameters, completed);
    fillOrdersList(lines, parameters, list);
}

bool OrdersStore::DatabaseSearchOrders(const OrderSearchCriteria &criteria, ListFill &list)
{
    const QList<SearchCondition> conditions = searchConditions(criteria);
    // With no criterion, no query is run and begin is not called, so the list keeps its rows.
    if (conditions.isEmpty())
        return false;
    // Conditions are joined with separate " AND " lines: an ID and comments give "SELECT * FROM
    // Orders WHERE ", "OrderID=:OrderID", " AND ", "Comments LIKE :Comments".
    QStringList lines{u"SELECT * FROM Orders WHERE "_s};
    Parameters parameters;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        if (i > 0)
            lines.append(u" AND "_s);
        lines.append(conditions.at(i).line);
        parameters += conditions.at(i).parameters;
    }
    // True only when at least one order matched.
    return fillOrdersList(lines, parameters, list) > 0;
}

qint32 OrdersStore::DatabaseGetOrderCustomerID(qint32 orderId)
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM Orders WHERE OrderID = "_s + QString::number(orderId)});
    qint32 customerId = 0;
    // The last row read sets the value; with no matching order the result stays 0.
    for (result.first(); !result.eof(); result.next())
        customerId = result.field(u"CustomerID"_s).asInteger();
    return customerId;
}

std::optional<OrderValues> OrdersStore::DatabaseGetOrder(qint32 orderId)
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM Orders WHERE OrderID = "_s + QString::number(orderId)});
    // nullopt when no order has the ID; otherwise the first row is read.
    if (result.isEmpty())
        return std::nullopt;
    result.first();
    return orderOfRow(result);
}

void OrdersStore::DatabaseAddOrderDetail(qint32 orderId, const OrderDetailValues &line)
{
    const InsertStatement insert = InsertOrderDetailStatement(orderId, line);
    // A single statement run directly, without a unit of work.
    ExecuteStatement(m_holder, insert.lines, insert.parameters);
}

bool OrdersStore::DatabaseUpdateOrderDetail(qint32 orderId, const OrderDetailValues &line)
{
    return RunUnitOfWork([&] { return updateOrderDetail(orderId, line); });
}

bool OrdersStore::updateOrderDetail(qint32 orderId, const OrderDetailValues &line)
{
    // The line is matched by its type, so every line of that type in the order is updated.
    const QString type = QString::number(line.ItemType);
    Parameters parameters = orderDetailParameters(line);
    parameters.removeFirst(); // the type is written into the statement
    UnitOfWork unit(m_holder);
    if (unit.open({u"SELECT * FROM "_s + quotedDetailsTable(orderId) + u" WHERE Type = "_s + type}).isEmpty())
        return false;
    unit.execute({u"UPDATE "_s + quotedDetailsTable(orderId), u"SET "_s, u"Description = :Description,"_s,
                  u"Unit = :ItemUnit,"_s, u"Quantity = :Quantity,"_s, u"Price = :Price,"_s, u"VAT = :VAT,"_s,
                  u"Discount = :Discount,"_s, u"Comments = :Comments "_s, u"WHERE Type = "_s + type},
                 parameters);
    unit.commit();
    return true;
}

void OrdersStore::DatabaseDeleteOrderDetail(qint32 orderId, qint32 itemType)
{
    // Removes every line of the order whose Type equals the given item type; when none matches,
    // nothing changes.
    ExecuteStatement(m_holder, {u"DELETE FROM "_s + quotedDetailsTable(orderId) + u" WHERE "_s + u"Type"_s + u" = "_s
                                + QString::number(itemType)});
}

QList<OrderLineFields> OrdersStore::DatabaseReadOrderDetails(qint32 orderId)
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM "_s + quotedDetailsTable(orderId)});
    QList<OrderLineFields> lines;
    lines.reserve(result.rowCount());
    for (result.first(); !result.eof(); result.next())
        lines.append(orderLineOfRow(result));
    return lines;
}

void OrdersStore::DatabaseLoadOrderDetails(qint32 orderId, ListFill &list)
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM "_s + quotedDetailsTable(orderId)});
    const QLocale locale;
    // Rows are built as the loop walks the result; an error in the middle leads to end(false)
    // through fillList.
    fillList(list, result.rowCount(), orderDetailsProgress, [&] {
        for (result.first(); !result.eof(); result.next())
            list.addRow(OrderLineRowTexts(orderLineOfRow(result), locale));
    });
}
