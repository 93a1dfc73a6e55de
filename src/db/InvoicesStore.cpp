/*
 * Reads and writes the Invoices table. It adds normal and Storno invoices, tells why an invoice
 * cannot be cancelled, updates comments, counts an order's invoices and fills invoice lists with
 * each invoice's customer. The insert and the refusal check are templates, so they run either in a
 * plain DatabaseFrame or inside a UnitOfWork; a Storno check, read and insert share one unit.
 * Every list goes through fillList, which finds each order's customer and name with a
 * CustomerLookUp cache that lives for one list, and reports progress to the caller's ListFill.
 */
#include "db/InvoicesStore.h"

#include "money/NumberFormat.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

// The same text goes to ListFill::begin and is returned by loadingText.
const QString invoicesListProgress = u"Loading invoices list..."_s;

// Inserts one invoice in the frame or unit and returns the identity that
// this insert was given.
template <typename Work>
qint32 InsertInvoice(Work &work, qint32 orderId, const QDateTime &date, const QString &type, qint32 stornoOf)
{
    // The positions matter: the look-up below matches on entries 0 and 1, the order and the date.
    const Parameters values{Parameter::integer(u"OrderID"_s, orderId), Parameter::dateTime(u"InvoiceDate"_s, date),
                            Parameter::wideString(u"InvoiceType"_s, type),
                            Parameter::integer(u"StornoInvoiceNo"_s, stornoOf)};
    work.execute({u"INSERT INTO Invoices"_s,
                  u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, "
                  u":StornoInvoiceNo)"_s},
                 values);
    // The new invoice's Number is found by its order and date alone, within the same frame or unit
    // as the insert.
    return work.findInsertedIdentity(u"Invoices"_s, {u"OrderID=:OrderID"_s, u"Date=:InvoiceDate"_s},
                                     {values[0], values[1]}, u"Number"_s);
}

InvoiceRecord ReadInvoice(const QueryResult &result)
{
    InvoiceRecord invoice;
    invoice.Number = result.field(u"Number"_s).asInteger();
    invoice.OrderID = result.field(u"OrderID"_s).asInteger();
    invoice.Date = result.field(u"Date"_s).asDateTime();
    invoice.Type = result.field(u"Type"_s).asText();
    invoice.StornoInvoiceNo = result.field(u"StornoInvoiceNo"_s).asInteger();
    invoice.Comments = result.field(u"Comments"_s).asText();
    return invoice;
}

QStringList SelectInvoiceLines(qint32 number)
{
    // The number is an integer, so its text holds only digits and a sign.
    return {u"SELECT * FROM Invoices WHERE Number = "_s + QString::number(number)};
}

// Why invoice `number` cannot be cancelled, read in the frame or unit.
template <typename Work>
std::optional<StornoRefusal> RefusalFor(Work &work, qint32 number)
{
    const QString numberText = QString::number(number);
    // The invoice itself must exist; without a row the refusal names the number.
    QueryResult cancelled = work.open(SelectInvoiceLines(number));
    if (cancelled.isEmpty())
        return StornoRefusal{u"Couldn't find invoice with number: "_s + numberText};
    cancelled.first();
    // A Storno invoice cannot itself be cancelled.
    if (cancelled.field(u"Type"_s).asText() == StornoInvoiceType)
        return StornoRefusal{u"Invoice number "_s + numberText
                             + u" is a Storno invoice itself; a cancellation cannot be cancelled."_s};
    // Any Storno invoice that already points at this number blocks a second one; the first row
    // found is named in the message.
    QueryResult stornos = work.open({u"SELECT * FROM Invoices"_s, u"WHERE StornoInvoiceNo = "_s + numberText,
                                     u"AND Type = :InvoiceType"_s},
                                    {Parameter::wideString(u"InvoiceType"_s, StornoInvoiceType)});
    if (!stornos.isEmpty()) {
        stornos.first();
        return StornoRefusal{u"Invoice number "_s + numberText + u" was already cancelled by Storno invoice number "_s
                             + stornos.field(u"Number"_s).asText() + u"."_s};
    }
    // No refusal: the invoice may be cancelled.
    return std::nullopt;
}

// The customers of orders and their names, each looked up once per list.
class CustomerLookUp {
public:
    // Holds the frame by reference, so the look-up must not outlive it; fillList makes both in the
    // same scope.
    explicit CustomerLookUp(DatabaseFrame &frame)
        : m_frame(frame)
    {
    }

    qint32 customerOfOrder(qint32 orderId)
    {
        // Cached entries include 0 for orders that were not found.
        const auto known = m_orderCustomers.constFind(orderId);
        if (known != m_orderCustomers.cend())
            return *known;
        // After readAllOrders every order in the table is cached, so an order missing from the
        // cache has no row and needs no query.
        if (m_allOrdersRead)
            return 0;
        QueryResult result = m_frame.open({u"SELECT * FROM Orders WHERE OrderID = "_s + QString::number(orderId)});
        qint32 customerId = 0;
        // Keeps the last row's customer; an order without a row gives 0.
        for (result.first(); !result.eof(); result.next())
            customerId = result.field(u"CustomerID"_s).asInteger();
        // Cached even when 0, so a missing order is queried only once per list.
        m_orderCustomers.insert(orderId, customerId);
        return customerId;
    }

    // For long lists: every order's customer read at once, instead of
    // one look-up per order.
    void readAllOrders()
    {
        QueryResult result = m_frame.open({u"SELECT * FROM Orders"_s});
        // The field indexes are found once, not by name on every row.
        const int order = result.fieldIndex(u"OrderID"_s);
        const int customer = result.fieldIndex(u"CustomerID"_s);
        m_orderCustomers.reserve(result.rowCount());
        for (result.first(); !result.eof(); result.next())
            m_orderCustomers.insert(result.field(order).asInteger(), result.field(customer).asInteger());
        // From now on customerOfOrder no longer queries.
        m_allOrdersRead = true;
    }

    QString customerName(qint32 customerId)
    {
        const auto known = m_names.constFind(customerId);
        if (known != m_names.cend())
            return *known;
        QueryResult result =
            m_frame.open({u"SELECT * FROM Customers WHERE CustomerID = "_s + QString::number(customerId)});
        result.first();
        // A customer without a row, customer 0 included, gets an empty name, which is cached too.
        const QString name = result.eof() ? QString() : result.field(u"Name"_s).asText();
        m_names.insert(customerId, name);
        return name;
    }

private:
    DatabaseFrame &m_frame;
    QHash<qint32, qint32> m_orderCustomers;
    QHash<qint32, QString> m_names;
    bool m_allOrdersRead = false;
};

// Above this many invoices the orders are read whole.
constexpr int ReadAllOrdersAbove = 200;

} // namespace

QStringList InvoicesColumnCaptions()
{
    // The caption order matches the row fillList passes to addRow.
    return {u"Order ID"_s, u"Invoice Number"_s, u"Customer ID"_s,        u"Customer Name"_s,
            u"Date"_s,     u"Type"_s,           u"Storno Invoice No."_s, u"Comments"_s};
}

InvoicesStore::InvoicesStore(const ProgramSettings &settings, EmbeddedServer &server)
    : m_holder(settings, server)
{
}

QString InvoicesStore::loadingText()
{
    return invoicesListProgress;
}

qint32 InvoicesStore::DatabaseAddNormalInvoice(qint32 orderId, const QDateTime &date)
{
    DatabaseFrame frame(m_holder);
    // A normal invoice refers to no cancelled invoice, so StornoInvoiceNo is 0.
    return InsertInvoice(frame, orderId, date, NormalInvoiceType, 0);
}

std::variant<qint32, StornoRefusal> InvoicesStore::DatabaseAddStornoInvoice(qint32 cancelledNumber,
                                                                            const QDateTime &date)
{
    // The checks and the insert form one unit, so that two cancellations of
    // one invoice cannot both pass the check.
    return RunUnitOfWork([&]() -> std::variant<qint32, StornoRefusal> {
        UnitOfWork unit(m_holder);
        // Runs inside the unit, so the result still holds when the insert below runs.
        if (std::optional<StornoRefusal> refusal = RefusalFor(unit, cancelledNumber))
            return *refusal;
        // Read again for its OrderID: the Storno invoice belongs to the same order as the invoice
        // it cancels. The row exists, since the check above found it in this unit.
        QueryResult cancelled = unit.open(SelectInvoiceLines(cancelledNumber));
        cancelled.first();
        const qint32 orderId = cancelled.field(u"OrderID"_s).asInteger();
        const qint32 number = InsertInvoice(unit, orderId, date, StornoInvoiceType, cancelledNumber);
        // A refusal returns before this point, so nothing is inserted.
        unit.commit();
        return number;
    });
}

std::optional<StornoRefusal> InvoicesStore::StornoRefusalFor(qint32 cancelledNumber)
{
    DatabaseFrame frame(m_holder);
    // The same check outside a unit, to ask in advance; DatabaseAddStornoInvoice checks again,
    // since the answer can change before the insert.
    return RefusalFor(frame, cancelledNumber);
}

std::optional<InvoiceRecord> InvoicesStore::DatabaseGetInvoice(qint32 number)
{
    QueryResult result = OpenQuery(m_holder, SelectInvoiceLines(number));
    // No row gives no invoice.
    if (result.isEmpty())
        return std::nullopt;
    result.first();
    return ReadInvoice(result);
}

void InvoicesStore::DatabaseListInvoicesInterval(const QDateTime &start, const QDateTime &end,
                                                 const std::optional<QString> &type, ListFill &list)
{
    QStringList lines{u"SELECT * FROM Invoices"_s, u"WHERE Date >= :StartDate AND Date <= :EndDate"_s};
    Parameters parameters{Parameter::dateTime(u"StartDate"_s, start), Parameter::dateTime(u"EndDate"_s, end)};
    // Without a type, invoices of every type in the interval are listed.
    if (type) {
        lines.append(u"AND Type = :InvoiceType"_s);
        parameters.append(Parameter::wideString(u"InvoiceType"_s, *type));
    }
    // Customer 0 means the list is not filtered by customer.
    fillList(lines, parameters, 0, list);
}

void InvoicesStore::DatabaseListAllInvoices(ListFill &list)
{
    fillList({u"SELECT * FROM Invoices"_s}, {}, 0, list);
}

bool InvoicesStore::DatabaseSearchInvoices(const InvoiceSearchCriteria &criteria, ListFill &list)
{
    QStringList conditions;
    Parameters parameters;
    // Puts " AND " between conditions and collects their parameters in the same order.
    auto add = [&](const QString &condition, std::initializer_list<Parameter> values) {
        if (!conditions.isEmpty())
            conditions.append(u" AND "_s);
        conditions.append(condition);
        parameters += QList<Parameter>(values);
    };
    if (criteria.Number != 0)
        add(u"Number=:InvoiceNumber"_s, {Parameter::integer(u"InvoiceNumber"_s, criteria.Number)});
    if (criteria.OrderID != 0)
        add(u"OrderID = :OrderNumber"_s, {Parameter::integer(u"OrderNumber"_s, criteria.OrderID)});
    if (criteria.Date) {
        const DayInterval day = DaysInterval(*criteria.Date, *criteria.Date);
        add(u"Date >= :StartDate AND Date <= :EndDate"_s,
            {Parameter::dateTime(u"StartDate"_s, day.start), Parameter::dateTime(u"EndDate"_s, day.end)});
    }
    if (!criteria.Type.isEmpty())
        add(u"Type = :InvoiceType"_s, {Parameter::wideString(u"InvoiceType"_s, criteria.Type)});
    if (criteria.StornoInvoiceNo != 0)
        add(u"StornoInvoiceNo = :StornoInvoiceNo"_s,
            {Parameter::integer(u"StornoInvoiceNo"_s, criteria.StornoInvoiceNo)});
    if (!criteria.Comments.isEmpty())
        add(u"Comments LIKE :Comments"_s, {Parameter::wideString(u"Comments"_s, u'%' + criteria.Comments + u'%')});
    // Without any criterion every invoice is selected, so the statement is always complete.
    const QStringList lines = conditions.isEmpty() ? QStringList{u"SELECT * FROM Invoices"_s}
                                                   : QStringList{u"SELECT * FROM Invoices WHERE "_s} + conditions;
    // true only when at least one invoice was listed after the customer filter.
    return fillList(lines, parameters, criteria.CustomerID, list) > 0;
}

bool InvoicesStore::DatabaseUpdateInvoiceComments(qint32 number, const QString &comments)
{
    // The look-up and the update form one unit, so that a missing invoice
    // is never reported as updated.
    return RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        // A missing invoice returns false with nothing written.
        if (unit.open(SelectInvoiceLines(number)).isEmpty())
            return false;
        unit.execute({u"UPDATE \"Invoices\""_s, u"SET "_s, u"Comments = :Comments "_s,
                      u"WHERE Number = "_s + QString::number(number)},
                     {Parameter::wideString(u"Comments"_s, comments)});
        unit.commit();
        return true;
    });
}

OrderInvoicing InvoicesStore::DatabaseOrderInvoicing(qint32 orderId)
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM Invoices WHERE OrderID = "_s + QString::number(orderId)});
    OrderInvoicing invoicing;
    // Invoices of any other type are counted in neither total.
    for (result.first(); !result.eof(); result.next()) {
        const QString type = result.field(u"Type"_s).asText();
        if (type == NormalInvoiceType)
            ++invoicing.normal;
        else if (type == StornoInvoiceType)
            ++invoicing.storno;
    }
    return invoicing;
}

int InvoicesStore::fillList(const QStringList &lines, const Parameters &parameters, qint32 customerId,
                            ListFill &list)
{
    // One frame serves the whole list and is shared with the customer look-up.
    DatabaseFrame frame(m_holder);
    QueryResult result = frame.open(lines, parameters);
    CustomerLookUp customers(frame);
    // For example, a list of 250 invoices reads all orders with one query instead of up to 250
    // single look-ups.
    if (result.rowCount() > ReadAllOrdersAbove)
        customers.readAllOrders();
    // Column indexes 0 to 5 of these texts are OrderID, Number, Date, Type, StornoInvoiceNo and
    // Comments.
    const FieldTexts texts(result, {u"OrderID"_s, u"Number"_s, u"Date"_s, u"Type"_s, u"StornoInvoiceNo"_s,
                                    u"Comments"_s});
    int listed = 0;
    // Begins with the full row count, although the customer filter may skip some of the rows.
    list.begin(result.rowCount(), invoicesListProgress);
    try {
        for (result.first(); !result.eof(); result.next()) {
            const qint32 orderCustomer = customers.customerOfOrder(texts.integer(result.currentRow(), 0));
            // The customer comes from the order look-up, so the customer filter is applied here
            // per row and not in the statement.
            if (customerId != 0 && orderCustomer != customerId)
                continue;
            const QStringList fields = texts.currentRow();
            // The two customer columns are put between the invoice number and the date, as in
            // InvoicesColumnCaptions.
            list.addRow({fields[0], fields[1], QString::number(orderCustomer), customers.customerName(orderCustomer),
                         fields[2], fields[3], fields[4], fields[5]});
            ++listed;
        }
    } catch (...) {
        // The list is told that filling failed before the error is passed on.
        list.end(false);
        throw;
    }
    list.end(true);
    return listed;
}
