/*
 * Checks the ordered items and expenditure reports that Reporting builds from a ReportsDatabase.
 * It compares the rows of each GeneratedReport, formatted by listRows for a locale and currency
 * code, against sums worked by hand. initTestCase uses fill to put the same rows into one embedded
 * database and one on a PostgreSQL test server, and the data-driven ordered items rows run once
 * for each server. Other tests build their own small database to cover local clock changes, a
 * dropped lines table, overflowing amounts, progress callbacks, and writes made through a second
 * DatabaseHolder while a report runs. Several tests also check that the holder is idle once the
 * report returns.
 */
#include "PostgresTestServer.h"
#include "ReportsDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "reports/Reporting.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Line = ReportsDatabase::Line;
using Rows = QList<QStringList>;

// Catalogue for the ordered items report, matched against the order lines' types. Lines whose type
// is not listed, such as 9, are summed under Miscellaneous, and Frame, which no line uses, still
// gets a row of zeros.
const QList<ReportCatalogueItem> PriceList{
    {u"1"_s, u"Portrait session"_s}, {u"2"_s, u"Album"_s}, {u"3"_s, u"Frame"_s}};
// Catalogue for the expenditure report, matched against the item number given to addExpenditure.
// Item 7 falls into Miscellaneous and Frames stays at zero.
const QList<ReportCatalogueItem> ExpenditureItems{{u"1"_s, u"Paper"_s}, {u"2"_s, u"Ink"_s}, {u"3"_s, u"Frames"_s}};

// Every fixture moment lies in March 2024, at noon unless a time is given, so At(11) is the 11th
// at 12:00.
QDateTime At(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return ReportsDatabase::at(2024, 3, day, hour, minute, second, ms);
}

// Money for a decimal amount, so M(7.5) is the unit price 7.50 used below.
Money M(double amount)
{
    return ReportsDatabase::money(amount);
}

// The interval from 00:00 of 10 March to 23:59:59.999 of 12 March 2024.
ReportInterval MarchTenthToTwelfth()
{
    const DayInterval days = DaysInterval(QDate(2024, 3, 10), QDate(2024, 3, 12));
    // The leading true switches the interval on; the "everything" rows use a default
    // ReportInterval{}, which reads every row.
    return {true, days.start, days.end};
}

} // namespace

// The ordered items and expenditure reports on a small database whose every
// figure is worked out by hand below (the ordered items also on PostgreSQL).
class TestReporting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderedItems_data();
    void orderedItems();
    void expenditureItems_data();
    void expenditureItems();
    void amountsInACommaLocale();
    void dayOfAnHourTheLocalClockSkipsOrRepeats_data();
    void dayOfAnHourTheLocalClockSkipsOrRepeats();
    void emptyCatalogueSumsEverythingAsMiscellaneous();
    void missingLinesTableEndsWithTheServersMessage();
    void hugeAmountsThrowInsteadOfWrapping();
    void longReadsReportProgress();
    void writesOfAnotherCopyDuringTheReportCountInTheNext_data();
    void writesOfAnotherCopyDuringTheReportCountInTheNext();

private:
    static void fill(ReportsDatabase &db);

    std::unique_ptr<ReportsDatabase> m_db;
    PostgresTestServer m_postgres;
    std::unique_ptr<ReportsDatabase> m_postgresDb; // the same rows
};

// Both databases get identical rows, so each ordered items row expects the same figures from
// either server. If the PostgreSQL server does not start, the whole test case fails with its error
// text.
void TestReporting::initTestCase()
{
    m_db = std::make_unique<ReportsDatabase>();
    fill(*m_db);
    QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorText()));
    m_postgresDb = std::make_unique<ReportsDatabase>(m_postgres.connectionString());
    fill(*m_postgresDb);
}

// Adds ten orders and five expenditures. In addOrder the second argument multiplies every line's
// quantity and the third marks the order completed; each line gives type, quantity, unit price,
// VAT percent and discount percent. The expected rows show which orders count: order 3 has no
// invoice, order 4's Storno cancels its only print, and order 5 counts because a Normal follows
// its Storno while the lowercase storno is ignored.
void TestReporting::fill(ReportsDatabase &db)
{
    // Counted, dated inside 10..12 March, invoiced there.
    const qint32 o1 = db.addOrder(At(11, 10), 2, true, {{u"1"_s, 3, M(10), 27, 10}});
    db.addInvoice(o1, At(11, 10, 5), u"Normal"_s);
    // A null discount counts as none, so 1 at 20 with 5 % VAT gives 20 net and 21 gross.
    const qint32 o2 = db.addOrder(At(11, 11), 1, false, {{u"2"_s, 1, M(20), 5, std::nullopt},
                                                         {u"9"_s, 2, M(7.5), 27, 0}}); // item 9 left the list
    db.addInvoice(o2, At(11, 11, 5), u"Normal"_s);
    // Never printed.
    db.addOrder(At(11, 12), 1, true, {{u"1"_s, 5, M(100), 0, 0}});
    // Printed and cancelled.
    const qint32 o4 = db.addOrder(At(11, 13), 1, true, {{u"2"_s, 4, M(10), 0, 0}});
    db.addInvoice(o4, At(11, 13, 1), u"Normal"_s, 0);
    db.addInvoice(o4, At(11, 13, 2), u"Storno"_s, 3);
    // Printed, cancelled and printed again; a type in other letters counts as neither.
    const qint32 o5 = db.addOrder(At(11, 14), 1, false, {{u"2"_s, 2, M(5), 27, 50}});
    db.addInvoice(o5, At(11, 14, 1), u"Normal"_s);
    db.addInvoice(o5, At(11, 14, 2), u"Storno"_s, 5);
    db.addInvoice(o5, At(11, 14, 3), u"Normal"_s);
    db.addInvoice(o5, At(11, 14, 4), u"storno"_s);
    // The interval's edges.
    const qint32 o6 = db.addOrder(At(10, 0, 0, 0, 0), 1, true, {{u"1"_s, 1, M(1), 0, 0}});
    db.addInvoice(o6, At(10, 0, 0, 0, 0), u"Normal"_s);
    const qint32 o7 = db.addOrder(At(12, 23, 59, 59, 999), 1, false, {{u"1"_s, 1, M(2), 0, 0}});
    db.addInvoice(o7, At(12, 23, 59, 59, 999), u"Normal"_s);
    const qint32 o8 = db.addOrder(At(13, 0, 0, 0, 0), 1, true, {{u"1"_s, 1, M(4), 0, 0}});
    db.addInvoice(o8, At(13, 0, 0, 0, 0), u"Normal"_s);
    const qint32 o9 = db.addOrder(At(9, 23, 59, 59, 999), 1, true, {{u"1"_s, 1, M(8), 0, 0}});
    db.addInvoice(o9, At(9, 23, 59, 59, 999), u"Normal"_s);
    // Dated inside the interval, invoiced after it.
    const qint32 o10 = db.addOrder(At(11, 15), 3, true, {{u"2"_s, 1, M(100), 0, 0}});
    db.addInvoice(o10, At(14, 9), u"Normal"_s);

    // Expenditures take item, quantity, unit price, VAT percent and date. Paper's 3 at 2.50 with
    // 27 % gives 7.50 net and 9.525 gross, which the expected rows show unrounded.
    db.addExpenditure(1, 3, M(2.5), 27, At(11));
    db.addExpenditure(1, 1, M(0.1), 0, At(11, 13));
    db.addExpenditure(7, 2, M(10), 5, At(12)); // item 7 is not in the list
    // The ink bought at 00:00 of the 13th falls outside the 10..12 interval, and the one at 00:00
    // of the 10th falls inside it.
    db.addExpenditure(2, 1, M(100), 27, At(13, 0, 0, 0, 0));
    db.addExpenditure(2, 1, M(1), 0, At(10, 0, 0, 0, 0));
}

void TestReporting::orderedItems_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<ReportInterval>("interval");
    QTest::addColumn<ReportStatusFilter>("status");
    QTest::addColumn<Rows>("expected");

    // Each row is added twice, once per server, with the server in the tag so that the tags stay
    // unique.
    for (const bool postgres : {false, true}) {
        const auto row = [postgres](const char *name) -> QTestData & {
            const QString server = postgres ? u", PostgreSQL"_s : u", embedded"_s;
            return QTest::newRow(qPrintable(QString::fromLatin1(name) + server)) << postgres;
        };

        // Order 1: 2 × 3 at 10.00 less 10 % = 6 for 54, with 27 % VAT 68.58.
        // Order 2: 1 at 20 with 5 % = 21; item 9: 2 at 7.50 = 15, with 27 % 19.05.
        // Order 5: 2 at 5 less 50 % = 5, with 27 % 6.35. Order 10: 3 × 1 at 100.
        // Orders 6, 7, 8, 9: one at 1, 2, 4 and 8.
        row("everything")
            << ReportInterval{} << ReportStatusFilter::All
            << Rows{{u"Portrait session"_s, u"10"_s, u"69"_s, u"83.58"_s},
                    {u"Album"_s, u"6"_s, u"325"_s, u"327.35"_s},
                    {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Miscellaneous"_s, u"2"_s, u"15"_s, u"19.05"_s},
                    {u"Sum Total"_s, u"18"_s, u"USD 409"_s, u"USD 429.98"_s}};
        // Completed keeps orders 1, 6, 8, 9 and 10: portrait sessions 6+1+1+1 = 9 for 54+1+4+8 =
        // 67, and for albums only order 10's 300.
        row("completed")
            << ReportInterval{} << ReportStatusFilter::Completed
            << Rows{{u"Portrait session"_s, u"9"_s, u"67"_s, u"81.58"_s},
                    {u"Album"_s, u"3"_s, u"300"_s, u"300"_s},
                    {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Sum Total"_s, u"12"_s, u"USD 367"_s, u"USD 381.58"_s}};
        // Pending keeps orders 2, 5 and 7: albums 1+2 = 3 for 20+5 = 25, gross 21+6.35 = 27.35,
        // plus item 9 under Miscellaneous.
        row("pending")
            << ReportInterval{} << ReportStatusFilter::Pending
            << Rows{{u"Portrait session"_s, u"1"_s, u"2"_s, u"2"_s},
                    {u"Album"_s, u"3"_s, u"25"_s, u"27.35"_s},
                    {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Miscellaneous"_s, u"2"_s, u"15"_s, u"19.05"_s},
                    {u"Sum Total"_s, u"6"_s, u"USD 42"_s, u"USD 48.4"_s}};
        // Orders 8 and 9 lie just outside; order 10's invoice is after the end.
        row("10 to 12 March")
            << MarchTenthToTwelfth() << ReportStatusFilter::All
            << Rows{{u"Portrait session"_s, u"8"_s, u"57"_s, u"71.58"_s},
                    {u"Album"_s, u"3"_s, u"25"_s, u"27.35"_s},
                    {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Miscellaneous"_s, u"2"_s, u"15"_s, u"19.05"_s},
                    {u"Sum Total"_s, u"13"_s, u"USD 97"_s, u"USD 117.98"_s}};
        // Only orders 1 and 6 are both completed and invoiced inside the interval: 6+1 = 7 for
        // 54+1 = 55.
        row("10 to 12 March, completed")
            << MarchTenthToTwelfth() << ReportStatusFilter::Completed
            << Rows{{u"Portrait session"_s, u"7"_s, u"55"_s, u"69.58"_s},
                    {u"Album"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                    {u"Sum Total"_s, u"7"_s, u"USD 55"_s, u"USD 69.58"_s}};
    }
}

// Picks the database for the row's server, runs the report and compares its rows in the C locale.
// Only the Sum Total row carries the settings' currency code, which the expected rows give as USD.
void TestReporting::orderedItems()
{
    QFETCH(bool, postgres);
    QFETCH(ReportInterval, interval);
    QFETCH(ReportStatusFilter, status);
    QFETCH(Rows, expected);
    ReportsDatabase &db = postgres ? *m_postgresDb : *m_db;
    Reporting reporting(*db.holder);
    const GeneratedReport report = reporting.GenerateOrderedItemsReport(interval, status, PriceList);
    QCOMPARE(report.listRows(QLocale::c(), db.settings.currencyCode()), expected);
    QCOMPARE(int(report.kind), int(ReportKind::OrderedItems));
    // The report must leave the holder idle once it returns.
    QVERIFY(db.holder->isIdle());
}

void TestReporting::expenditureItems_data()
{
    QTest::addColumn<ReportInterval>("interval");
    QTest::addColumn<Rows>("expected");

    // Paper: 3 at 2.50 with 27 % (9.525) and 1 at 0.10; ink: 1 at 100 with
    // 27 % on 13 March and 1 at 1 on 10 March at 00:00; item 7: 2 at 10
    // with 5 %.
    QTest::newRow("everything") << ReportInterval{}
                                << Rows{{u"Paper"_s, u"4"_s, u"7.6"_s, u"9.625"_s},
                                        {u"Ink"_s, u"2"_s, u"101"_s, u"128"_s},
                                        {u"Frames"_s, u"0"_s, u"0"_s, u"0"_s},
                                        {u"Miscellaneous"_s, u"2"_s, u"20"_s, u"21"_s},
                                        {u"Sum Total"_s, u"8"_s, u"USD 128.6"_s, u"USD 158.625"_s}};
    // Only the ink bought on the 13th drops out: 8-1 = 7 items for 128.6-100 = 28.6 net and
    // 158.625-127 = 31.625 gross.
    QTest::newRow("10 to 12 March") << MarchTenthToTwelfth()
                                    << Rows{{u"Paper"_s, u"4"_s, u"7.6"_s, u"9.625"_s},
                                            {u"Ink"_s, u"1"_s, u"1"_s, u"1"_s},
                                            {u"Frames"_s, u"0"_s, u"0"_s, u"0"_s},
                                            {u"Miscellaneous"_s, u"2"_s, u"20"_s, u"21"_s},
                                            {u"Sum Total"_s, u"7"_s, u"USD 28.6"_s, u"USD 31.625"_s}};
}

// Runs on the embedded database only.
void TestReporting::expenditureItems()
{
    QFETCH(ReportInterval, interval);
    QFETCH(Rows, expected);
    Reporting reporting(*m_db->holder);
    const GeneratedReport report = reporting.GenerateExpenditureItemsReport(interval, ExpenditureItems);
    QCOMPARE(report.listRows(QLocale::c(), u"USD"_s), expected);
    QCOMPARE(int(report.kind), int(ReportKind::ExpenditureItems));
}

// The locale decides the decimal separator, so 7.6 becomes 7,6. The currency code is the one
// passed in, prefixed to the Sum Total figures.
void TestReporting::amountsInACommaLocale()
{
    Reporting reporting(*m_db->holder);
    const GeneratedReport report =
        reporting.GenerateExpenditureItemsReport(ReportInterval{}, ExpenditureItems);
    const Rows rows = report.listRows(QLocale(QLocale::Hungarian, QLocale::Hungary), u"HUF"_s);
    QCOMPARE(rows.first(), (QStringList{u"Paper"_s, u"4"_s, u"7,6"_s, u"9,625"_s}));
    QCOMPARE(rows.last(), (QStringList{u"Sum Total"_s, u"8"_s, u"HUF 128,6"_s, u"HUF 158,625"_s}));
}

// Starts from the shared clock-change rows of zone, day, time and whether the hour is skipped, and
// adds one more row for Santiago.
void TestReporting::dayOfAnHourTheLocalClockSkipsOrRepeats_data()
{
    kalvora::test::AddClockChangeRows();
    QTest::newRow("Santiago, within the skipped hour")
        << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 30) << true;
}

// The report of one day counts what happened in an hour the local clock
// skips or repeats, and nothing of the days around it.
void TestReporting::dayOfAnHourTheLocalClockSkipsOrRepeats()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(bool, skipped);
    // A fresh database holds only this test's rows: one at the moment in question and one on each
    // edge of the neighbouring days.
    ReportsDatabase db;
    const QDateTime moment = WallClockDateTime(day, time);
    const QDateTime lastOfDayBefore = WallClockDateTime(day.addDays(-1), QTime(23, 59, 59, 999));
    const QDateTime firstOfDayAfter = WallClockDateTime(day.addDays(1), QTime(0, 0));
    // Paper: 3 at 2.00 on the day; 100 the moment before, 1000 the moment after.
    db.addExpenditure(1, 3, M(2), 0, moment);
    db.addExpenditure(1, 1, M(100), 0, lastOfDayBefore);
    db.addExpenditure(1, 1, M(1000), 0, firstOfDayAfter);
    // Portrait sessions: 2 at 20.00 on the day, each order invoiced at once.
    for (const auto &[date, amount] : {std::pair{moment, 20.0}, {lastOfDayBefore, 100.0}, {firstOfDayAfter, 1000.0}}) {
        const qint32 id = db.addOrder(date, 1, true, {{u"1"_s, date == moment ? 2 : 1, M(amount), 0, 0}});
        db.addInvoice(id, date, u"Normal"_s);
    }

    // The rows are written before the zone is switched. The QVERIFY2 fails the row if the zone
    // never took effect, instead of letting it pass on the machine's own clock.
    const kalvora::test::ScopedTimeZone local(zone);
    QVERIFY2(skipped ? kalvora::test::LocalClockSkips(day, time) : kalvora::test::LocalClockRepeats(day, time),
             "the local time zone did not take effect");
    // DaysInterval runs only after the zone switch, so the day's edges are taken while that zone
    // is in force.
    const DayInterval days = DaysInterval(day, day);
    const ReportInterval interval{true, days.start, days.end};
    Reporting reporting(*db.holder);
    const Rows expenditure =
        reporting.GenerateExpenditureItemsReport(interval, ExpenditureItems).listRows(QLocale::c(), u"USD"_s);
    // Only the 3 at 2.00 falls on the day, giving 6 net and gross; the 100 and the 1000 are left
    // out.
    QCOMPARE(expenditure.first(), (QStringList{u"Paper"_s, u"3"_s, u"6"_s, u"6"_s}));
    QCOMPARE(expenditure.last(), (QStringList{u"Sum Total"_s, u"3"_s, u"USD 6"_s, u"USD 6"_s}));
    const Rows ordered = reporting.GenerateOrderedItemsReport(interval, ReportStatusFilter::All, PriceList)
                             .listRows(QLocale::c(), u"USD"_s);
    QCOMPARE(ordered.first(), (QStringList{u"Portrait session"_s, u"2"_s, u"40"_s, u"40"_s}));
    QCOMPARE(ordered.last(), (QStringList{u"Sum Total"_s, u"2"_s, u"USD 40"_s, u"USD 40"_s}));
}

// With no catalogue every line lands in Miscellaneous, and its figures equal the "everything" Sum
// Total: 18 items, 409 net, 429.98 gross.
void TestReporting::emptyCatalogueSumsEverythingAsMiscellaneous()
{
    Reporting reporting(*m_db->holder);
    const GeneratedReport report =
        reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, {});
    QCOMPARE(report.listRows(QLocale::c(), u"USD"_s),
             (Rows{{u"Miscellaneous"_s, u"18"_s, u"409"_s, u"429.98"_s},
                   {u"Sum Total"_s, u"18"_s, u"USD 409"_s, u"USD 429.98"_s}}));
}

// The report must throw a DatabaseError carrying the server's message about the invoiced order's
// missing lines table, and must still leave the holder idle.
void TestReporting::missingLinesTableEndsWithTheServersMessage()
{
    ReportsDatabase db;
    const qint32 order = db.addOrder(At(11), 1, true, {{u"1"_s, 1, M(10), 0, 0}});
    db.addInvoice(order, At(11), u"Normal"_s);
    db.dropLinesTable(order);
    Reporting reporting(*db.holder);
    try {
        reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, PriceList);
        // Reached only if the report threw nothing.
        QFAIL("the report ran without the lines table");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Invalid object name 'OrderDetails"_s + QString::number(order) + u"'."_s);
    }
    QVERIFY(db.holder->isIdle());
}

// Every quantity and multiplier is the largest qint32 and every price the largest Money, so any
// product overflows. Both reports must raise MoneyMathError instead of returning a wrapped figure.
void TestReporting::hugeAmountsThrowInsteadOfWrapping()
{
    ReportsDatabase db;
    const Money largest = Money::fromTenThousandths(std::numeric_limits<qint64>::max());
    const qint32 order = db.addOrder(At(11), 2147483647, true, {{u"1"_s, 2147483647, largest, 0, 0}});
    db.addInvoice(order, At(11), u"Normal"_s);
    db.addExpenditure(1, 2147483647, largest, 27, At(11));
    Reporting reporting(*db.holder);
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, reporting.GenerateOrderedItemsReport(ReportInterval{},
                                                                                 ReportStatusFilter::All, PriceList));
    QVERIFY_THROWS_EXCEPTION(MoneyMathError,
                             reporting.GenerateExpenditureItemsReport(ReportInterval{}, ExpenditureItems));
    QVERIFY(db.holder->isIdle());
}

// RowProgress takes a start callback with a total and a text, a step callback and an end callback.
// Start and end are recorded in order, and steps are counted.
void TestReporting::longReadsReportProgress()
{
    QStringList events;
    int steps = 0;
    RowProgress progress{[&](int total, const QString &text) { events.append(text + u' ' + QString::number(total)); },
                         [&] { ++steps; }, [&] { events.append(u"end"_s); }};
    Reporting reporting(*m_db->holder, progress);
    reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, PriceList);
    // The total is 10 because fill adds ten orders, including the unprinted and cancelled ones
    // that add nothing to the sums, and there is one step for each.
    QCOMPARE(events, (QStringList{u"Generating report... 10"_s, u"end"_s}));
    QCOMPARE(steps, 10);
    events.clear();
    steps = 0;
    reporting.GenerateExpenditureItemsReport(MarchTenthToTwelfth(), ExpenditureItems);
    // Only four expenditures fall inside 10..12, so the count follows the interval; the ink at
    // 00:00 of the 13th is left out.
    QCOMPARE(events, (QStringList{u"Generating report... 4"_s, u"end"_s}));
    QCOMPARE(steps, 4);
}

// Another program copy adds a line to a counted order, and an invoiced order
// of its own, once the report has read the orders and before it reads their
// lines: the report sums the database as its first read found it, and the
// next report counts both.
void TestReporting::writesOfAnotherCopyDuringTheReportCountInTheNext_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("embedded") << false;
    QTest::newRow("PostgreSQL") << true;
}

// Uses a fresh database on the chosen server with one invoiced order of 2 at 10.
void TestReporting::writesOfAnotherCopyDuringTheReportCountInTheNext()
{
    QFETCH(bool, postgres);
    ReportsDatabase db(postgres ? m_postgres.connectionString() : QString());
    const qint32 order = db.addOrder(At(11), 1, true, {{u"1"_s, 2, M(10), 0, 0}});
    db.addInvoice(order, At(11), u"Normal"_s);
    // A second holder on the same settings plays the other program copy.
    auto otherCopy = std::make_unique<DatabaseHolder>(db.settings);
    bool written = false;
    const auto writeAsTheOtherCopy = [&] {
        // The start callback fires for both reports; std::exchange lets only the first call write.
        if (std::exchange(written, true))
            return;
        std::swap(db.holder, otherCopy); // the fixture writes through the other holder
        // Adds 3 at 5 of item 1 straight into the order's own lines table.
        ExecuteStatement(*db.holder,
                         {u"INSERT INTO OrderDetails"_s + QString::number(order),
                          u"(Type, Description, Unit, Quantity, Price, VAT) VALUES (N'1', N'More', N'pcs', 3, 5, 0)"_s});
        const qint32 added = db.addOrder(At(12), 1, true, {{u"2"_s, 1, M(100), 0, 0}});
        db.addInvoice(added, At(12), u"Normal"_s);
        // Swapping back hands the report its own holder again before the report goes on reading.
        std::swap(db.holder, otherCopy);
    };
    // Only the start callback is given; the step and end callbacks stay empty.
    RowProgress progress{[&](int, const QString &) { writeAsTheOtherCopy(); }, {}, {}};
    Reporting reporting(*db.holder, progress);

    // 2 at 10; then also 3 at 5, and the album at 100.
    QCOMPARE(reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, PriceList)
                 .listRows(QLocale::c(), u"USD"_s),
             (Rows{{u"Portrait session"_s, u"2"_s, u"20"_s, u"20"_s},
                   {u"Album"_s, u"0"_s, u"0"_s, u"0"_s},
                   {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                   {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                   {u"Sum Total"_s, u"2"_s, u"USD 20"_s, u"USD 20"_s}}));
    // Confirms that the writes really ran during the first report.
    QVERIFY(written);
    // The second report sees 2+3 = 5 portrait sessions for 20+15 = 35, plus the album at 100.
    QCOMPARE(reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, PriceList)
                 .listRows(QLocale::c(), u"USD"_s),
             (Rows{{u"Portrait session"_s, u"5"_s, u"35"_s, u"35"_s},
                   {u"Album"_s, u"1"_s, u"100"_s, u"100"_s},
                   {u"Frame"_s, u"0"_s, u"0"_s, u"0"_s},
                   {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                   {u"Sum Total"_s, u"6"_s, u"USD 135"_s, u"USD 135"_s}}));
    QVERIFY(db.holder->isIdle());
    // Both holders must end idle.
    QVERIFY(otherCopy->isIdle());
}

KALVORA_TEST_GUILESS_MAIN(TestReporting)
#include "tst_Reporting.moc"
