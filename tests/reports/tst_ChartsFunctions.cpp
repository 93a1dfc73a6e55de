/*
 * Checks the chart builders of ChartsFunctions against a server database filled through
 * ReportsDatabase. ChartOrderedItems sums the invoiced orders per calendar day,
 * ChartExpenditureItems sums the expenditures per day, and ChartLabelPositions picks which day
 * indexes get an axis label. Each test fills a fresh database, builds ChartsFunctions on its
 * holder and compares the per-day values, the labels and the title of the returned ChartData. A
 * ChartRange either names a first and a last day or leaves both empty, and its last field is the
 * moment taken as now; without an interval, rows after that moment are left out.
 */
#include "ReportsDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "reports/ChartsFunctions.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Line = ReportsDatabase::Line;

// Labels and titles below are compared in this locale's short date form, month first, as in
// 3/1/2024.
const QLocale US(QLocale::English, QLocale::UnitedStates);

// A moment in March 2024, noon by default, so a plain At(n) sits mid-day on day n and a shift of
// an hour keeps it on that day.
QDateTime At(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return ReportsDatabase::at(2024, 3, day, hour, minute, second, ms);
}

Money M(double amount)
{
    return ReportsDatabase::money(amount);
}

// A limited range over March firstDay to lastDay; now is noon of the 20th, after every row these
// tests write, so only the interval bounds the rows.
ChartRange Interval(int firstDay, int lastDay)
{
    return {true, QDate(2024, 3, firstDay), QDate(2024, 3, lastDay), At(20)};
}

// No interval: the days begin at the earliest row's day and only now cuts rows off.
ChartRange Unlimited(const QDateTime &now)
{
    return {false, {}, {}, now};
}

// One value per day point, index 0 being the chart's first day.
QList<double> Values(const ChartData &chart)
{
    QList<double> values;
    for (int i = 0; i < chart.pointCount(); ++i)
        values.append(chart.value(i));
    return values;
}

// Labels are formatted with the locale given when they are read, so one chart can be read in both
// US and German forms.
QStringList Labels(const ChartData &chart, const QLocale &locale = US)
{
    QStringList labels;
    for (int i = 0; i < chart.pointCount(); ++i)
        labels.append(chart.label(i, locale));
    return labels;
}

// An order that counts: one "Normal" invoice an hour after it.
qint32 InvoicedOrder(ReportsDatabase &db, const QDateTime &date, qint32 quantity, bool completed,
                     const QList<Line> &lines)
{
    const qint32 id = db.addOrder(date, quantity, completed, lines);
    db.addInvoice(id, date.addSecs(3600), u"Normal"_s);
    return id;
}

} // namespace

// The day-by-day chart builders on the embedded server.
class TestChartsFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ordersOfOneDayAddUp();
    void onlyActivelyInvoicedOrdersCount();
    void statusFilter_data();
    void statusFilter();
    void intervalGivesItsCalendarDays();
    void withoutIntervalTheDaysRunFromTheEarliestRowsDay();
    void rowsInAnHourTheLocalClockSkipsOrRepeats_data();
    void rowsInAnHourTheLocalClockSkipsOrRepeats();
    void rowsAfterNowAreLeftOut();
    void nothingFoundDrawsNothing();
    void expenditureChart();
    void missingLinesTableEndsWithTheServersMessage();
    void writesOfAnotherCopyDuringTheChartCountInTheNext();
    void labelPositions_data();
    void labelPositions();
};

void TestChartsFunctions::ordersOfOneDayAddUp()
{
    ReportsDatabase db;
    // 2 × 3 at 10.00 less 10 % is 54, whatever the VAT.
    InvoicedOrder(db, At(2, 9), 2, true, {{u"1"_s, 3, M(10), 27, 10}});
    // A discount of nullopt counts as none: 1 × 6.00 adds 6 and 4 × 0.25 adds 1, so the 2nd holds
    // 54 + 7 = 61 and the empty days around it show 0.
    InvoicedOrder(db, At(2, 17), 1, false, {{u"2"_s, 1, M(6), 5, std::nullopt}, {u"3"_s, 4, M(0.25), 0, 0}});
    ChartsFunctions charts(*db.holder);
    // The filter chooses the rows; the status text is only placed at the end of the title.
    const ChartData chart = charts.ChartOrderedItems(Interval(1, 3), ReportStatusFilter::All, u"All"_s, US);
    QVERIFY(chart.drawn);
    QCOMPARE(Values(chart), (QList<double>{0, 61, 0}));
    QCOMPARE(Labels(chart), (QStringList{u"3/1/2024"_s, u"3/2/2024"_s, u"3/3/2024"_s}));
    // The title spans the interval's first and last days and ends with the status text as given.
    QCOMPARE(chart.title, u"Ordered Items 3/1/2024 - 3/3/2024 Status: All"_s);
}

void TestChartsFunctions::onlyActivelyInvoicedOrdersCount()
{
    ReportsDatabase db;
    // Day 1: this order counts 1, while the next one, never invoiced, adds nothing.
    InvoicedOrder(db, At(1), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    db.addOrder(At(1), 1, true, {{u"1"_s, 1, M(2), 0, 0}}); // never printed
    // Day 2: a Normal invoice followed by a Storno leaves this order out, while the order invoiced
    // Normal again after its Storno counts, so the day sums to 8.
    const qint32 cancelled = InvoicedOrder(db, At(2), 1, true, {{u"1"_s, 1, M(4), 0, 0}});
    db.addInvoice(cancelled, At(2, 15), u"Storno"_s, 2);
    const qint32 again = InvoicedOrder(db, At(2), 1, true, {{u"1"_s, 1, M(8), 0, 0}});
    db.addInvoice(again, At(2, 15), u"Storno"_s);
    db.addInvoice(again, At(2, 16), u"Normal"_s);
    // Invoiced only after the interval's end.
    const qint32 late = db.addOrder(At(3), 1, true, {{u"1"_s, 1, M(16), 0, 0}});
    db.addInvoice(late, At(4, 9), u"Normal"_s);

    ChartsFunctions charts(*db.holder);
    // Judged at the end of the 3rd, the late order is not yet invoiced, so day 3 shows 0 although
    // its invoice comes before now.
    QCOMPARE(Values(charts.ChartOrderedItems(Interval(1, 3), ReportStatusFilter::All, u"All"_s, US)),
             (QList<double>{1, 8, 0}));
    // Without the interval the late invoice counts.
    QCOMPARE(Values(charts.ChartOrderedItems(Unlimited(At(20)), ReportStatusFilter::All, u"All"_s, US)),
             (QList<double>{1, 8, 16}));
}

// Completed takes 3 × 0.50 = 1.5 on the 5th; Pending takes 0.25 on the 5th and 3 × 1 × 1.00 = 3 on
// the 6th; All adds both, giving 1.75 and 3.
void TestChartsFunctions::statusFilter_data()
{
    QTest::addColumn<ReportStatusFilter>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("completed") << ReportStatusFilter::Completed << u"Completed"_s << QList<double>{1.5, 0};
    QTest::newRow("pending") << ReportStatusFilter::Pending << u"Pending"_s << QList<double>{0.25, 3};
    QTest::newRow("all") << ReportStatusFilter::All << u"All"_s << QList<double>{1.75, 3};
}

void TestChartsFunctions::statusFilter()
{
    QFETCH(ReportStatusFilter, status);
    QFETCH(QString, statusText);
    QFETCH(QList<double>, values);
    ReportsDatabase db;
    // The order added with true is the completed one; the other two are pending.
    InvoicedOrder(db, At(5, 8), 1, true, {{u"1"_s, 3, M(0.5), 27, 0}});
    InvoicedOrder(db, At(5, 9), 1, false, {{u"1"_s, 1, M(0.25), 27, 0}});
    InvoicedOrder(db, At(6, 9), 3, false, {{u"2"_s, 1, M(1), 0, 0}});
    ChartsFunctions charts(*db.holder);
    const ChartData chart = charts.ChartOrderedItems(Interval(5, 6), status, statusText, US);
    QCOMPARE(Values(chart), values);
    QVERIFY(chart.title.endsWith(u" Status: "_s + statusText));
}

void TestChartsFunctions::intervalGivesItsCalendarDays()
{
    ReportsDatabase db;
    // The first and last instants of the interval belong to it.
    db.addExpenditure(1, 1, M(1), 0, At(1, 0, 0, 0, 0));
    db.addExpenditure(1, 1, M(2), 0, At(3, 23, 59, 59, 999));
    // Midnight of the 4th and the last millisecond of February fall outside the interval, so the
    // points read 1, 0, 2.
    db.addExpenditure(1, 1, M(4), 0, At(4, 0, 0, 0, 0));
    db.addExpenditure(1, 1, M(8), 0, ReportsDatabase::at(2024, 2, 29, 23, 59, 59, 999));
    ChartsFunctions charts(*db.holder);
    const ChartData chart = charts.ChartExpenditureItems(Interval(1, 3), US);
    QCOMPARE(Values(chart), (QList<double>{1, 0, 2}));
    QCOMPARE(Labels(chart), (QStringList{u"3/1/2024"_s, u"3/2/2024"_s, u"3/3/2024"_s}));
    QCOMPARE(chart.title, u"Expenditure Items 3/1/2024 - 3/3/2024"_s);
    // The German locale gives day-first labels with leading zeros.
    QCOMPARE(Labels(chart, QLocale(QLocale::German, QLocale::Germany)).first(), u"01.03.2024"_s);
}

void TestChartsFunctions::withoutIntervalTheDaysRunFromTheEarliestRowsDay()
{
    ReportsDatabase db;
    // The next morning is less than 24 hours after the earliest row, but it
    // is the next calendar day.
    InvoicedOrder(db, At(10, 22), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    InvoicedOrder(db, At(11, 9), 1, true, {{u"1"_s, 1, M(2), 0, 0}});
    // Invoiced at 00:30 on the 14th, this order still counts on the 13th, its own date.
    InvoicedOrder(db, At(13, 23, 30), 1, true, {{u"1"_s, 1, M(4), 0, 0}});
    // Expenditures stop on the 11th, so that chart has two points while the orders chart has four.
    db.addExpenditure(1, 1, M(5), 0, At(10, 22));
    db.addExpenditure(1, 1, M(6), 0, At(11, 9));
    ChartsFunctions charts(*db.holder);
    const ChartData orders =
        charts.ChartOrderedItems(Unlimited(At(20, 8)), ReportStatusFilter::All, u"All"_s, US);
    // The 12th has no rows and shows 0 between its neighbours.
    QCOMPARE(Values(orders), (QList<double>{1, 2, 0, 4}));
    QCOMPARE(Labels(orders).first(), u"3/10/2024"_s);
    QCOMPARE(Labels(orders).last(), u"3/13/2024"_s);
    // The points end at the latest row; the title ends today.
    QCOMPARE(orders.title, u"Ordered Items 3/10/2024 - 3/20/2024 Status: All"_s);
    QCOMPARE(Values(charts.ChartExpenditureItems(Unlimited(At(20, 8)), US)), (QList<double>{5, 6}));
}

void TestChartsFunctions::rowsInAnHourTheLocalClockSkipsOrRepeats_data()
{
    // Rows come from AddClockChangeRows: a zone, a day, a time on it that the zone's clock skips
    // or repeats, and which of the two it does.
    kalvora::test::AddClockChangeRows();
}

// Rows written elsewhere at an hour the local clock skips or repeats count
// on their own day: without an interval the days still start with the
// earliest row's, and an interval of that one day finds them.
void TestChartsFunctions::rowsInAnHourTheLocalClockSkipsOrRepeats()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(bool, skipped);
    ReportsDatabase db;
    const QTime noon(12, 0);
    // Two days before: 1 and an order of 10; the day: 2 and an order of 20;
    // the day after: 4 and an order of 40.
    db.addExpenditure(1, 1, M(1), 0, WallClockDateTime(day.addDays(-2), noon));
    db.addExpenditure(1, 1, M(2), 0, WallClockDateTime(day, time));
    db.addExpenditure(1, 1, M(4), 0, WallClockDateTime(day.addDays(1), noon));
    // Each order invoiced at the moment it was taken.
    const auto order = [&db](const QDateTime &date, double amount) {
        db.addInvoice(db.addOrder(date, 1, true, {{u"1"_s, 1, M(amount), 0, 0}}), date, u"Normal"_s);
    };
    order(WallClockDateTime(day.addDays(-2), noon), 10);
    order(WallClockDateTime(day, time), 20);
    order(WallClockDateTime(day.addDays(1), noon), 40);

    // The zone is switched only after every row is written; the check below fails the test if the
    // switch did not make the local clock skip or repeat the row's time.
    const kalvora::test::ScopedTimeZone local(zone);
    QVERIFY2(skipped ? kalvora::test::LocalClockSkips(day, time) : kalvora::test::LocalClockRepeats(day, time),
             "the local time zone did not take effect");
    ChartsFunctions charts(*db.holder);
    // Now lies five days after the day, after every row.
    const ChartRange unlimited = Unlimited(WallClockDateTime(day.addDays(5), noon));
    const ChartData expenditure = charts.ChartExpenditureItems(unlimited, US);
    QCOMPARE(expenditure.firstDay, day.addDays(-2));
    // Index 0 is two days before the day, index 1 the empty day before it, index 2 the day itself
    // and index 3 the day after: 1, 0, 2, 4.
    QCOMPARE(Values(expenditure), (QList<double>{1, 0, 2, 4}));
    const ChartData ordered = charts.ChartOrderedItems(unlimited, ReportStatusFilter::All, u"All"_s, US);
    QCOMPARE(ordered.firstDay, day.addDays(-2));
    QCOMPARE(Values(ordered), (QList<double>{10, 0, 20, 40}));

    // Both ends on the day itself, so there is a single point holding only the middle row.
    const ChartRange theDay{true, day, day, WallClockDateTime(day.addDays(5), noon)};
    QCOMPARE(Values(charts.ChartExpenditureItems(theDay, US)), QList<double>{2});
    QCOMPARE(Values(charts.ChartOrderedItems(theDay, ReportStatusFilter::All, u"All"_s, US)), QList<double>{20});
}

void TestChartsFunctions::rowsAfterNowAreLeftOut()
{
    ReportsDatabase db;
    InvoicedOrder(db, At(10, 9), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    InvoicedOrder(db, At(12, 9), 1, true, {{u"1"_s, 1, M(2), 0, 0}});
    db.addExpenditure(1, 1, M(5), 0, At(10, 9));
    db.addExpenditure(1, 1, M(6), 0, At(12, 9));
    ChartsFunctions charts(*db.holder);
    // Now is 8:00 on the 11th, between the rows, so the rows of the 12th drop out and the points
    // end at the 10th.
    const QDateTime now = At(11, 8);
    QCOMPARE(Values(charts.ChartOrderedItems(Unlimited(now), ReportStatusFilter::All, u"All"_s, US)),
             (QList<double>{1}));
    QCOMPARE(Values(charts.ChartExpenditureItems(Unlimited(now), US)), (QList<double>{5}));
}

void TestChartsFunctions::nothingFoundDrawsNothing()
{
    ReportsDatabase db;
    InvoicedOrder(db, At(10), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    db.addExpenditure(1, 1, M(5), 0, At(10));
    ChartsFunctions charts(*db.holder);
    // A start after the end, and days without rows.
    QVERIFY(!charts.ChartOrderedItems(Interval(12, 8), ReportStatusFilter::All, u"All"_s, US).drawn);
    QVERIFY(!charts.ChartExpenditureItems(Interval(12, 8), US).drawn);
    // Rows exist only on the 10th, so days 1 to 5 find nothing.
    QVERIFY(!charts.ChartExpenditureItems(Interval(1, 5), US).drawn);
    const ChartData none = charts.ChartOrderedItems(Interval(1, 5), ReportStatusFilter::All, u"All"_s, US);
    QVERIFY(!none.drawn);
    // An undrawn chart has no points and an empty title.
    QCOMPARE(none.pointCount(), 0);
    QVERIFY(none.title.isEmpty());
}

void TestChartsFunctions::expenditureChart()
{
    ReportsDatabase db;
    // 3 at 2.50 adds 7.50, whatever the VAT; 0.1 × 3 adds 0.3.
    db.addExpenditure(1, 3, M(2.5), 27, At(2, 10));
    db.addExpenditure(2, 3, M(0.1), 0, At(2, 11));
    // 1234.5678 keeps all four of its decimals in the sum.
    db.addExpenditure(2, 1, M(1234.5678), 5, At(3, 11));
    ChartsFunctions charts(*db.holder);
    const ChartData chart = charts.ChartExpenditureItems(Interval(1, 3), US);
    // daySums hold each day in ten-thousandths: 7.8 is 78000 and 1234.5678 is 12345678, and the
    // values are those sums divided by 10000.
    QCOMPARE(chart.daySums, (QList<qint64>{0, 78000, 12345678}));
    QCOMPARE(Values(chart), (QList<double>{0, 7.8, 1234.5678}));
    // The expenditure title carries no status part.
    QVERIFY(!chart.title.contains(u"Status"_s));
}

void TestChartsFunctions::missingLinesTableEndsWithTheServersMessage()
{
    ReportsDatabase db;
    const qint32 order = InvoicedOrder(db, At(10), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    // Each order keeps its lines in a table named OrderDetails followed by the order id; dropping
    // it makes the lines query fail on the server.
    db.dropLinesTable(order);
    ChartsFunctions charts(*db.holder);
    try {
        charts.ChartOrderedItems(Interval(10, 10), ReportStatusFilter::All, u"All"_s, US);
        QFAIL("the chart was built without the lines table");
    } catch (const DatabaseError &error) {
        // The server's error reaches the caller as a DatabaseError carrying the server's own
        // message text.
        QCOMPARE(error.message(), u"Invalid object name 'OrderDetails"_s + QString::number(order) + u"'."_s);
    }
    // After the failure the holder has no statement left running.
    QVERIFY(db.holder->isIdle());
}

// Another program copy adds a line to a counted order once the chart has read
// the orders and before it reads their lines: the chart shows the database as
// its first read found it, the next chart shows the line.
void TestChartsFunctions::writesOfAnotherCopyDuringTheChartCountInTheNext()
{
    ReportsDatabase db;
    // The counted order holds 1 × 2 × 10.00 = 20 on the 2nd.
    const qint32 order = InvoicedOrder(db, At(2), 1, true, {{u"1"_s, 2, M(10), 0, 0}});
    // A second connection over the same settings acts as the other program copy.
    DatabaseHolder otherCopy(db.settings);
    bool written = false;
    RowProgress progress{[&](int, const QString &) {
                             // std::exchange returns the old flag and sets it, so only the first
                             // progress call writes.
                             if (std::exchange(written, true))
                                 return;
                             // Adds 3 × 5.00 = 15, so the next chart reads 20 + 15 = 35.
                             ExecuteStatement(otherCopy, {u"INSERT INTO OrderDetails"_s + QString::number(order),
                                                          u"(Type, Description, Unit, Quantity, Price, VAT) "
                                                          u"VALUES (N'1', N'More', N'pcs', 3, 5, 0)"_s});
                         },
                         {}, {}};
    ChartsFunctions charts(*db.holder, progress);
    QCOMPARE(Values(charts.ChartOrderedItems(Interval(1, 3), ReportStatusFilter::All, u"All"_s, US)),
             (QList<double>{0, 20, 0}));
    // The write ran while the first chart was being built, yet that chart showed 20.
    QVERIFY(written);
    QCOMPARE(Values(charts.ChartOrderedItems(Interval(1, 3), ReportStatusFilter::All, u"All"_s, US)),
             (QList<double>{0, 35, 0}));
    QVERIFY(db.holder->isIdle());
}

// Each row gives the chart's first day, the index range shown, the most labels allowed and the
// indexes expected.
void TestChartsFunctions::labelPositions_data()
{
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("maxLabels");
    QTest::addColumn<QList<int>>("expected");
    // The indexes of the given days counted from `from`.
    const auto indexes = [](QDate from, std::initializer_list<QDate> days) {
        QList<int> list;
        for (QDate day : days)
            list.append(int(from.daysTo(day)));
        return list;
    };
    const QDate march(2024, 3, 1);
    // Four days fit under twelve labels, so every day gets one.
    QTest::newRow("all fit") << march << 0 << 3 << 12 << QList<int>{0, 1, 2, 3};
    // 21 days need a step of two days: 11 labels.
    QTest::newRow("every second day") << march << 0 << 20 << 12 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    // 61 days step by a week: 9 labels, from 0 to 56.
    QTest::newRow("weekly") << march << 0 << 60 << 12 << QList<int>{0, 7, 14, 21, 28, 35, 42, 49, 56};
    // Zoomed to 10..40 with 6 labels, the weekly grid stays anchored at the first day, so labels
    // fall on 14, 21, 28 and 35 rather than starting at 10.
    QTest::newRow("weekly, zoomed in: the same days") << march << 10 << 40 << 6 << QList<int>{14, 21, 28, 35};
    // A year steps by two months, landing on each month's first day rather than on a fixed count
    // of days.
    QTest::newRow("a year: every other month")
        << march << 0 << 365 << 12
        << indexes(march, {QDate(2024, 3, 1), QDate(2024, 5, 1), QDate(2024, 7, 1), QDate(2024, 9, 1),
                           QDate(2024, 11, 1), QDate(2025, 1, 1), QDate(2025, 3, 1)});
    const QDate earliest(2014, 3, 11);
    QList<int> newYears;
    for (int year = 2015; year <= 2024; ++year)
        newYears.append(int(earliest.daysTo(QDate(year, 1, 1))));
    // Ten years from 11 March 2014 get a label on each January 1 from 2015 to 2024.
    QTest::newRow("ten years: new year's days")
        << earliest << 0 << int(earliest.daysTo(QDate(2024, 3, 11))) << 12 << newYears;
    const QDate century(1950, 1, 1);
    QList<int> decades;
    for (int year = 1950; year <= 2040; year += 10)
        decades.append(int(century.daysTo(QDate(year, 1, 1))));
    // A century from 1950 gets one label per decade, on January 1 of 1950 through 2040.
    QTest::newRow("a century: decades") << century << 0 << int(century.daysTo(QDate(2049, 12, 31))) << 12 << decades;
    // A first index after the last yields no labels.
    QTest::newRow("nothing") << march << 5 << 4 << 12 << QList<int>{};
}

void TestChartsFunctions::labelPositions()
{
    QFETCH(QDate, firstDay);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, maxLabels);
    QFETCH(QList<int>, expected);
    // The first day is passed in so that labels can be placed on calendar boundaries such as
    // months, years and decades.
    QCOMPARE(ChartLabelPositions(firstDay, first, last, maxLabels), expected);
}

KALVORA_TEST_GUILESS_MAIN(TestChartsFunctions)
#include "tst_ChartsFunctions.moc"
