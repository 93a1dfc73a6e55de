/*
 * Builds the two day-by-day charts of the Charts page, ordered items and expenditure, and picks
 * which points get axis labels. Each builder reads its rows between the statement limits of the
 * range, copies them out, then works out the chart's days either from the range or from the span
 * of the rows' dates. StartChart gives one zero sum per day, and AddToDay adds each row's amount
 * to its day through Money, so sums out of the money range raise rather than wrap. Ordered items
 * leave out orders without an active invoice or of another status, and sum each remaining order's
 * own lines table, multiplied by the order's quantity. ChartLabelPositions is separate: it tries
 * ever coarser label rules until one fits.
 */
#include "reports/ChartsFunctions.h"

#include "clock/WallClock.h"
#include "db/DatabaseAccess.h"
#include "money/NumberFormat.h"

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GeneratingChartText = u"Generating chart..."_s;

// The earliest date and time the server stores: "from the beginning".
const QDateTime EarliestStoredDateTime = WallClockStartOfDay(QDate(1753, 1, 1));

// The orders are copied out of the result so that its block can end before OrderLinesSum opens one
// lines query per order in the same frame.
struct ChartOrder {
    qint32 OrderID = 0;
    qint32 Quantity = 0;
    QDateTime OrderDate;
    bool Completed = false;
};

struct ChartExpenditure {
    qint64 amount = 0; // ten-thousandths
    QDateTime date;
};

// The calendar days of a chart: the range's, or from the earliest to the
// latest row's day. Rows without a valid date have no day.
struct ChartDays {
    QDate first;
    QDate last;

    // With an interval the range's own days are used, whatever the rows hold. Without one the rows
    // set the span; for example, dates on 3 March, 1 March and one invalid date give first 1
    // March, last 3 March, which is three days.
    static ChartDays of(const ChartRange &range, const QList<QDateTime> &rowDates)
    {
        if (range.interval)
            return {range.startDay, range.endDay};
        ChartDays days;
        for (const QDateTime &date : rowDates) {
            const QDate day = date.date();
            if (!date.isValid() || !day.isValid())
                continue;
            if (!days.first.isValid() || day < days.first)
                days.first = day;
            if (!days.last.isValid() || day > days.last)
                days.last = day;
        }
        return days;
    }

    // Also empty when no row had a valid date, because both days then stay invalid.
    bool isEmpty() const { return !first.isValid() || !last.isValid() || last < first; }
    // A single day (first equals last) counts as 1.
    int count() const { return isEmpty() ? 0 : int(first.daysTo(last)) + 1; }
    // The day's point, or nullopt for a date outside the chart's days.
    std::optional<int> indexOf(const QDateTime &date) const
    {
        if (isEmpty() || !date.isValid() || date.date() < first || date.date() > last)
            return std::nullopt;
        // For example, with first on 1 March, a date on 4 March is point 3.
        return int(first.daysTo(date.date()));
    }
};

QString ChartTitleDates(const ChartDays &days, const ChartRange &range, const QLocale &locale)
{
    const QString format = ShortDateFormat(locale);
    // Without an interval the title ends at today's date, not at the latest row's day.
    const QDate end = range.interval ? range.endDay : range.now.date();
    return locale.toString(days.first, format) + u" - "_s + locale.toString(end, format);
}

Parameters RangeParameters(const ChartRange &range)
{
    const ReportInterval interval = ChartStatementInterval(range);
    return {Parameter::dateTime(u"StartDate"_s, interval.start), Parameter::dateTime(u"EndDate"_s, interval.end)};
}

// One sum per day, all zero, so days without rows still show as points.
ChartData StartChart(const ChartDays &days)
{
    ChartData chart;
    chart.drawn = true;
    chart.firstDay = days.first;
    chart.daySums = QList<qint64>(days.count(), 0);
    return chart;
}

void AddToDay(ChartData &chart, std::optional<int> index, Money amount)
{
    // A row whose day falls outside the chart, or that has no day, adds nothing.
    if (!index || *index < 0 || *index >= chart.daySums.size())
        return;
    // The sum goes through Money, so a day sum beyond the money range raises instead of
    // overflowing the stored qint64.
    chart.daySums[*index] = (Money::fromTenThousandths(chart.daySums.at(*index)) + amount).tenThousandths();
}

// The net amount of one order's lines, before the order's quantity.
Money OrderLinesSum(DatabaseFrame &frame, qint32 orderId)
{
    // Each order's lines are in their own table, named with the order's ID appended (order 42
    // reads OrderDetails42).
    QueryResult lines = frame.open({u"SELECT * FROM OrderDetails"_s + QString::number(orderId)});
    Money sum;
    if (lines.eof())
        return sum;
    const int priceColumn = lines.fieldIndex(u"Price"_s);
    const int discountColumn = lines.fieldIndex(u"Discount"_s);
    const int quantityColumn = lines.fieldIndex(u"Quantity"_s);
    for (lines.first(); !lines.eof(); lines.next()) {
        // Unit net price is price less its discount percent. For example, price 10.00 with
        // discount 15 gives 8.50, and quantity 4 gives 34.00; the caller then multiplies by the
        // order's quantity.
        const double price = Money::fromTenThousandths(lines.field(priceColumn).asCurrency()).toDouble();
        const FieldValue discountField = lines.field(discountColumn);
        // A null discount counts as no discount.
        const double discount = discountField.isNull() ? 0.0 : discountField.asFloat();
        const Money unitNet = Money::fromDouble(price - price * discount / 100);
        sum += unitNet.multipliedBy(double(lines.field(quantityColumn).asInteger()));
    }
    return sum;
}

} // namespace

QString ChartData::label(int index, const QLocale &locale) const
{
    return locale.toString(day(index), ShortDateFormat(locale));
}

ReportInterval ChartStatementInterval(const ChartRange &range)
{
    if (range.interval) {
        const DayInterval days = DaysInterval(range.startDay, range.endDay);
        return {true, days.start, days.end};
    }
    return {true, EarliestStoredDateTime, range.now};
}

ChartsFunctions::ChartsFunctions(DatabaseHolder &holder, RowProgress progress)
    : m_holder(holder)
    , m_progress(std::move(progress))
{
}

ChartData ChartsFunctions::ChartOrderedItems(const ChartRange &range, ReportStatusFilter status,
                                             const QString &statusText, const QLocale &locale)
{
    DatabaseFrame frame(m_holder);
    const SnapshotReads snapshot(frame);
    // Invoices are read with the same statement limits as the orders, so "active invoice" means
    // one issued within the range.
    const InvoicedOrders invoiced = InvoicedOrders::read(frame, ChartStatementInterval(range));
    QList<ChartOrder> orders;
    QList<QDateTime> dates;
    {
        QueryResult result =
            frame.open({u"SELECT * FROM Orders"_s, u"WHERE OrderDate >= :StartDate AND OrderDate <= :EndDate"_s},
                       RangeParameters(range));
        // No orders gives a default ChartData, whose drawn flag is false.
        if (result.isEmpty())
            return {};
        RowProgressScope progress(m_progress, result.rowCount(), GeneratingChartText);
        for (result.first(); !result.eof(); result.next()) {
            const FieldValue completed = result.field(u"Completed"_s);
            orders.append({result.field(u"OrderID"_s).asInteger(), result.field(u"Quantity"_s).asInteger(),
                           result.field(u"OrderDate"_s).asDateTime(), !completed.isNull() && completed.asBoolean()});
            dates.append(orders.last().OrderDate);
            progress.step();
        }
    }

    const ChartDays days = ChartDays::of(range, dates);
    if (days.isEmpty())
        return {};
    ChartData chart = StartChart(days);
    for (const ChartOrder &order : std::as_const(orders)) {
        // An order is skipped when it has no active invoice, or when its completion does not pass
        // the chosen status filter.
        if (invoiced.OrderHasNoActiveInvoice(order.OrderID) || !PassesStatusFilter(order.Completed, status))
            continue;
        AddToDay(chart, days.indexOf(order.OrderDate),
                 OrderLinesSum(frame, order.OrderID).multipliedBy(double(order.Quantity)));
    }
    chart.title = u"Ordered Items "_s + ChartTitleDates(days, range, locale) + u" Status: "_s + statusText;
    return chart;
}

ChartData ChartsFunctions::ChartExpenditureItems(const ChartRange &range, const QLocale &locale)
{
    QList<ChartExpenditure> rows;
    QList<QDateTime> dates;
    {
        DatabaseFrame frame(m_holder);
        QueryResult result = frame.open({u"SELECT * FROM Expenditure"_s,
                                         u"WHERE ExpenditureDate >= :StartDate AND ExpenditureDate <= :EndDate"_s},
                                        RangeParameters(range));
        if (result.isEmpty())
            return {};
        RowProgressScope progress(m_progress, result.rowCount(), GeneratingChartText);
        for (result.first(); !result.eof(); result.next()) {
            const double price = Money::fromTenThousandths(result.field(u"Price"_s).asCurrency()).toDouble();
            const qint32 quantity = result.field(u"Quantity"_s).asInteger();
            // The product is scaled into ten-thousandths before conversion. For example, price
            // 2.50 times quantity 3 gives 75000.
            rows.append({Money::fromTenThousandthsDouble(price * quantity * 10000).tenThousandths(),
                         result.field(u"ExpenditureDate"_s).asDateTime()});
            dates.append(rows.last().date);
            progress.step();
        }
    }

    const ChartDays days = ChartDays::of(range, dates);
    if (days.isEmpty())
        return {};
    ChartData chart = StartChart(days);
    for (const ChartExpenditure &row : std::as_const(rows))
        AddToDay(chart, days.indexOf(row.date), Money::fromTenThousandths(row.amount));
    chart.title = u"Expenditure Items "_s + ChartTitleDates(days, range, locale);
    return chart;
}

QList<int> ChartLabelPositions(QDate firstDay, int first, int last, int maxLabels)
{
    // A negative first is raised to 0, and an empty span or no room for labels gives no positions.
    first = std::max(first, 0);
    if (last < first || maxLabels <= 0)
        return {};
    // The candidates from fine to coarse; each says whether day `index` is
    // one of its days.
    using Rule = std::function<bool(int index, QDate day)>;
    QList<Rule> rules;
    for (int step : {1, 2, 3, 7, 14})
        rules.append([step](int index, QDate) { return index % step == 0; });
    for (int months : {1, 2, 3, 6})
        rules.append([months](int, QDate day) { return day.day() == 1 && (day.month() - 1) % months == 0; });
    // Year steps run 1, 2, 5, 10, 20, 50 and so on up to 50000, that is, 15 year rules after the 9
    // finer ones.
    for (int years = 1; years <= 10000; years *= 10) {
        for (int factor : {1, 2, 5}) {
            const int step = years * factor;
            rules.append([step](int, QDate day) { return day.day() == 1 && day.month() == 1 && day.year() % step == 0; });
        }
    }
    QList<int> positions;
    for (const Rule &rule : std::as_const(rules)) {
        positions.clear();
        // The scan stops once the count passes maxLabels by one, which is enough to reject the
        // rule. For example, with 30 days and at most 10 labels, step 1 stops at 11, step 2 gives
        // 15, and step 3 fits with 0, 3, …, 27.
        for (int index = first; index <= last && positions.size() <= maxLabels; ++index) {
            if (rule(index, firstDay.addDays(index)))
                positions.append(index);
        }
        if (positions.size() <= maxLabels)
            return positions;
    }
    // Only reached when even the coarsest year rule gives too many labels.
    return {};
}
