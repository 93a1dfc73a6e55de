/*
 * Builds item total reports from the database: ordered items from each counted order's own details
 * table, and expenditure items from the Expenditure table. Both kinds go through ReportSlots,
 * which gives each catalogue item ID a row, sends unmatched IDs to a final Miscellaneous row, and
 * adds the total row in finish(). Quantities are summed as 64-bit integers with an overflow check
 * that throws MoneyMathError. Amounts are kept as Money. The ordered report first reads the
 * orders, then opens one details table per counted order.
 */
#include "reports/Reporting.h"

#include "db/DatabaseAccess.h"
#include "money/MoneyErrors.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GeneratingReportText = u"Generating report..."_s;

qint64 CheckedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The builtin returns true when the exact sum does not fit in a qint64.
    if (__builtin_add_overflow(a, b, &sum))
        throw MoneyMathError(u"The summed quantity is too large."_s);
    return sum;
}

// The slots of a report: one per catalogue row, then "Miscellaneous".
class ReportSlots {
public:
    explicit ReportSlots(const QList<ReportCatalogueItem> &items)
    {
        m_rows.reserve(items.size() + 1);
        for (const ReportCatalogueItem &item : items) {
            // The first row of an ID wins, as the catalogue's look-up does.
            // Lines name an item by its ID written in decimal, so only an ID
            // in that form can be named.
            bool ok = false;
            const qint32 id = item.ItemID.toInt(&ok);
            // The ID must read back identically: "07" or " 7" parses as 7 but prints as "7", so
            // such a row gets no lines. Lines naming 7 go to an exact "7" row or to Miscellaneous.
            if (ok && QString::number(id) == item.ItemID && !m_slotOfId.contains(id))
                m_slotOfId.insert(id, int(m_rows.size()));
            // Every catalogue row is listed, including ones that can never receive lines, so they
            // appear with zeros.
            m_rows.append({item.Name, 0, {}, {}});
        }
        m_rows.append({MiscellaneousRowName, 0, {}, {}});
    }

    // The slot of an item ID; "Miscellaneous" when no catalogue row has it.
    ReportRow &slot(qint32 itemId)
    {
        // An unknown ID falls back to the last index, which is Miscellaneous.
        return m_rows[m_slotOfId.value(itemId, int(m_rows.size()) - 1)];
    }
    ReportRow &miscellaneous() { return m_rows.last(); }

    // The slot of an order line's Type text: the item ID written in decimal.
    ReportRow &slotOfType(const QString &type)
    {
        bool ok = false;
        // Trimmed, so padded type text still matches; non-numeric text goes to Miscellaneous.
        const qint32 id = type.trimmed().toInt(&ok);
        return ok ? slot(id) : miscellaneous();
    }

    GeneratedReport finish(ReportKind kind, const ReportInterval &interval, ReportStatusFilter status)
    {
        GeneratedReport report;
        report.kind = kind;
        report.interval = interval;
        report.status = status;
        report.total.Item = SumTotalRowName;
        for (const ReportRow &row : std::as_const(m_rows)) {
            // Only the quantity is overflow-checked here; Net and Gross are added through Money.
            report.total.Quantity = CheckedSum(report.total.Quantity, row.Quantity);
            report.total.Net += row.Net;
            report.total.Gross += row.Gross;
        }
        // The rows are moved into the report rather than copied.
        report.rows = std::move(m_rows);
        return report;
    }

private:
    QList<ReportRow> m_rows;
    QHash<qint32, int> m_slotOfId;
};

struct OrderToCount {
    qint32 OrderID = 0;
    qint32 Quantity = 0;
    bool Completed = false;
};

void AddIntervalLine(QStringList &lines, Parameters &parameters, const ReportInterval &interval,
                     const QString &column)
{
    if (!interval.enabled)
        return;
    // Both bounds are inclusive. Parameters are assigned, replacing any already there.
    lines.append(u"WHERE "_s + column + u" >= :StartDate AND "_s + column + u" <= :EndDate"_s);
    parameters = {Parameter::dateTime(u"StartDate"_s, interval.start),
                  Parameter::dateTime(u"EndDate"_s, interval.end)};
}

// Adds the lines of one order's lines table to their slots.
void CountOrderLines(DatabaseFrame &frame, const OrderToCount &order, ReportSlots &slots)
{
    // Each order keeps its lines in a table of its own, named by its ID.
    QueryResult lines = frame.open({u"SELECT * FROM OrderDetails"_s + QString::number(order.OrderID)});
    // An empty table adds nothing and is left before its columns are looked up.
    if (lines.eof())
        return;
    const int typeColumn = lines.fieldIndex(u"Type"_s);
    const int quantityColumn = lines.fieldIndex(u"Quantity"_s);
    const int priceColumn = lines.fieldIndex(u"Price"_s);
    const int discountColumn = lines.fieldIndex(u"Discount"_s);
    const int vatColumn = lines.fieldIndex(u"VAT"_s);
    for (lines.first(); !lines.eof(); lines.next()) {
        ReportRow &row = slots.slotOfType(lines.field(typeColumn).asText());
        // The line quantity is multiplied by the order's Quantity in 64 bits: 3 per order × 5
        // gives 15.
        const qint64 quantity = qint64(lines.field(quantityColumn).asInteger()) * qint64(order.Quantity);
        const double price = Money::fromTenThousandths(lines.field(priceColumn).asCurrency()).toDouble();
        const FieldValue discountField = lines.field(discountColumn);
        // A null discount counts as no discount.
        const double discount = discountField.isNull() ? 0.0 : discountField.asFloat();
        const double vat = lines.field(vatColumn).asFloat();

        // Percentage discount per unit: a price of 12.50 with a 10 discount gives 11.25.
        const Money unitNet = Money::fromDouble(price - price * discount / 100);
        row.Quantity = CheckedSum(row.Quantity, quantity);
        row.Net += unitNet.multipliedBy(double(quantity));
        // Gross builds up in ten-thousandths as a double: 11.25 × 15 × (20 / 100 + 1) = 202.5,
        // which adds 2,025,000.
        row.Gross = Money::fromTenThousandthsDouble(double(row.Gross.tenThousandths())
                                                    + double(unitNet.tenThousandths()) * double(quantity)
                                                        * (vat / 100 + 1));
    }
}

} // namespace

QList<ReportCatalogueItem> ReadReportCatalogue(DatabaseHolder &holder, ReportKind kind)
{
    // Any kind other than OrderedItems reads the expenditure catalogue.
    const QString table = kind == ReportKind::OrderedItems ? u"Items"_s : u"ExpenditureItems"_s;
    QueryResult result = OpenQuery(holder, {u"SELECT * FROM "_s + table + u" ORDER BY ItemNo"_s});
    QList<ReportCatalogueItem> items;
    for (result.first(); !result.eof(); result.next())
        items.append({result.field(u"ItemID"_s).asText(), result.field(u"Description"_s).asText()});
    return items;
}

QList<QStringList> GeneratedReport::listRows(const QLocale &locale, const QString &currencyCode) const
{
    QList<QStringList> list;
    list.reserve(rows.size() + 1);
    for (const ReportRow &row : rows)
        list.append({row.Item, QString::number(row.Quantity), row.Net.toString(locale), row.Gross.toString(locale)});
    // Only the total row carries the currency code.
    list.append({total.Item, QString::number(total.Quantity), currencyCode + u' ' + total.Net.toString(locale),
                 currencyCode + u' ' + total.Gross.toString(locale)});
    return list;
}

Reporting::Reporting(DatabaseHolder &holder, RowProgress progress)
    : m_holder(holder)
    , m_progress(std::move(progress))
{
}

GeneratedReport Reporting::GenerateOrderedItemsReport(const ReportInterval &interval, ReportStatusFilter status,
                                                      const QList<ReportCatalogueItem> &items)
{
    DatabaseFrame frame(m_holder);
    // Held for the whole function, covering the orders query, the invoice read and every details
    // table.
    const SnapshotReads snapshot(frame);
    const InvoicedOrders invoiced = InvoicedOrders::read(frame, interval);

    QStringList lines{u"SELECT * FROM Orders"_s};
    Parameters parameters;
    AddIntervalLine(lines, parameters, interval, u"OrderDate"_s);
    QList<OrderToCount> orders;
    {
        // Scoped so the orders result and its progress scope end before the line counting starts;
        // progress covers only the order rows.
        QueryResult result = frame.open(lines, parameters);
        orders.reserve(result.rowCount());
        RowProgressScope progress(m_progress, result.rowCount(), GeneratingReportText);
        for (result.first(); !result.eof(); result.next()) {
            const FieldValue completed = result.field(u"Completed"_s);
            orders.append({result.field(u"OrderID"_s).asInteger(), result.field(u"Quantity"_s).asInteger(),
                           !completed.isNull() && completed.asBoolean()});
            progress.step();
        }
    }

    ReportSlots slots(items);
    for (const OrderToCount &order : std::as_const(orders)) {
        // An order is skipped when it fails the status filter or has no active invoice.
        if (!PassesStatusFilter(order.Completed, status) || invoiced.OrderHasNoActiveInvoice(order.OrderID))
            continue;
        CountOrderLines(frame, order, slots);
    }
    return slots.finish(ReportKind::OrderedItems, interval, status);
}

GeneratedReport Reporting::GenerateExpenditureItemsReport(const ReportInterval &interval,
                                                          const QList<ReportCatalogueItem> &items)
{
    QStringList lines{u"SELECT * FROM Expenditure"_s};
    Parameters parameters;
    AddIntervalLine(lines, parameters, interval, u"ExpenditureDate"_s);
    DatabaseFrame frame(m_holder);
    QueryResult result = frame.open(lines, parameters);

    ReportSlots slots(items);
    RowProgressScope progress(m_progress, result.rowCount(), GeneratingReportText);
    for (result.first(); !result.eof(); result.next()) {
        // Expenditure rows name the item by an integer ID directly, so there is no text parsing.
        ReportRow &row = slots.slot(result.field(u"ItemID"_s).asInteger());
        const qint32 quantity = result.field(u"Quantity"_s).asInteger();
        const double price = Money::fromTenThousandths(result.field(u"Price"_s).asCurrency()).toDouble();
        const double vat = result.field(u"VAT"_s).asFloat();
        row.Quantity = CheckedSum(row.Quantity, quantity);
        // Net is added in ten-thousandths: a price of 2.50 × quantity 4 × 10000 adds 100,000.
        row.Net = Money::fromTenThousandthsDouble(double(row.Net.tenThousandths()) + price * quantity * 10000);
        row.Gross = Money::fromTenThousandthsDouble(double(row.Gross.tenThousandths())
                                                    + price * quantity * (vat / 100 + 1) * 10000);
        progress.step();
    }
    // Expenditure has no completion status, so the report records All.
    return slots.finish(ReportKind::ExpenditureItems, interval, ReportStatusFilter::All);
}

bool PassesStatusFilter(bool completed, ReportStatusFilter status)
{
    switch (status) {
    case ReportStatusFilter::Completed:
        return completed;
    case ReportStatusFilter::Pending:
        return !completed;
    case ReportStatusFilter::All:
        break;
    }
    return true;
}
