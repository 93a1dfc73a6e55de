/*
 * Drives the ReportingPage and ChartsPage widgets as a user would, clicking buttons and setting
 * date pickers. Each test runs against a fresh embedded ReportsDatabase that FillStudio fills
 * before the test and that is dropped after it. Pages are built through makePage with the
 * database's settings, a NoPageHost and a fixed clock. Scripted message boxes, dialogs and file
 * dialogs record what was shown and give preset answers. The tests check listed rows, report and
 * chart intervals, refusals of reversed intervals and missing data, chart points and axis labels,
 * and the PDFs written on printing, read back through pdfreading.
 */
#include "NoPageHost.h"
#include "PdfReading.h"
#include "ReportsDatabase.h"
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "money/NumberFormat.h"
#include "reports/ReportFont.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/OutputOptions.h"
#include "reports/ui/ReportingPage.h"
#include "shell/ListerView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace pdfreading;

namespace {

using Rows = QList<QStringList>;

// Fixture moments in March 2024, at noon unless a time is given.
QDateTime At(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return ReportsDatabase::at(2024, 3, day, hour, minute, second, ms);
}

Money M(double amount)
{
    return ReportsDatabase::money(amount);
}

// Copies every row of the list's model in model order, so a whole list compares in one QCOMPARE.
Rows ListRows(const ListerView *list)
{
    Rows rows;
    for (int row = 0; row < list->listerModel()->rowCount(); ++row)
        rows.append(list->listerModel()->row(row));
    return rows;
}

// Two items in the price list and two expenditure items; orders on the
// edges of 10..12 March and just outside, each printed once.
void FillStudio(ReportsDatabase &db)
{
    // addItem's second argument is the code the order lines use as their type, so lines typed 10
    // count as Portrait session and lines typed 20 as Album.
    db.addItem(1, 10, u"Portrait session"_s);
    db.addItem(2, 20, u"Album"_s);
    db.addExpenditureItem(1, 1, u"Paper"_s);
    db.addExpenditureItem(2, 2, u"Ink"_s);
    // Every order has one line of quantity 1 with no VAT or discount, invoiced at the order's own
    // moment.
    const auto order = [&](const QDateTime &date, bool completed, const QString &type, double price) {
        const qint32 id = db.addOrder(date, 1, completed, {{type, 1, M(price), 0, 0}});
        db.addInvoice(id, date, u"Normal"_s);
        return id;
    };
    // The first millisecond of the 10th and the last of the 12th lie inside 10..12; the next two
    // orders lie a millisecond outside.
    order(At(10, 0, 0, 0, 0), true, u"10"_s, 1);
    order(At(12, 23, 59, 59, 999), false, u"20"_s, 2);
    order(At(9, 23, 59, 59, 999), true, u"10"_s, 4);
    order(At(13, 0, 0, 0, 0), true, u"10"_s, 8);
    order(At(11, 14), true, u"77"_s, 16); // item 77 is not in the price list
    // 2 papers at 2.50 with 27 % give 5 net and 6.35 gross; the 3 spent on item 9 lands in
    // Miscellaneous.
    db.addExpenditure(1, 2, M(2.5), 27, At(11));
    db.addExpenditure(9, 1, M(3), 0, At(11));
}

} // namespace

// The Reporting and Charts pages on the real widgets and the embedded server.
class TestReportsPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void reportingListsEveryRow_data();
    void reportingListsEveryRow();
    void reportingIntervalIsWholeDays();
    void reportingRefusesAnEndBeforeTheStart();
    void reportingIntervalButtons();
    void reportPrintsAsGenerated();
    void reportPrintNeedsAReport();
    void reportingSurvivesAMissingLinesTable();

    void chartDrawsTheDays();
    void manyYearsKeepFewLabelsAndZoomRelabels();
    void chartKeepsItsTitleWhenNothingIsFound();
    void chartRefusesAnEndBeforeTheStart();
    void chartPrintWithoutPrinterOffersPdf();
    void printedChartKeepsEveryDayLabelWhole_data();
    void printedChartKeepsEveryDayLabelWhole();
    void chartPrintNeedsAChart();
    void chartSurvivesAMissingLinesTable();
    void chartTodaySetsOnlyTheEnd();

private:
    // Needs init to have created m_db. Each page gets the settings, the host and the fixed clock,
    // and a fixed size.
    template <typename PageClass>
    std::unique_ptr<PageClass> makePage()
    {
        auto page = std::make_unique<PageClass>(PageContext{m_db->settings, m_host, m_clock.source()});
        page->resize(1000, 700);
        return page;
    }
    // Switches the interval on and sets both pickers without ordering the dates, so a reversed
    // pair can be set on purpose.
    static void setInterval(QCheckBox *check, QDateEdit *start, QDateEdit *end, QDate first, QDate last)
    {
        check->setChecked(true);
        start->setDate(first);
        end->setDate(last);
    }

    NoPageHost m_host;
    // The pages' clock: a day of a leap-year February, after every row.
    kalvora::test::FixedClock m_clock{WallClockDateTime(QDate(2028, 2, 16), QTime(10, 0))};
    std::unique_ptr<ReportsDatabase> m_db;
    QTemporaryDir m_folder;
};

void TestReportsPages::initTestCase()
{
    // Expected strings such as 3/10/2024 depend on the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RegisterReportFonts();
    QVERIFY(m_folder.isValid());
}

void TestReportsPages::init()
{
    // Set again before each test because printedChartKeepsEveryDayLabelWhole changes the default
    // locale for each of its rows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Each test gets its own filled database, so rows a test adds or tables it drops do not reach
    // the next test.
    m_db = std::make_unique<ReportsDatabase>();
    FillStudio(*m_db);
}

void TestReportsPages::cleanup()
{
    m_db.reset();
}

void TestReportsPages::reportingListsEveryRow_data()
{
    QTest::addColumn<bool>("expenditures");
    QTest::addColumn<int>("status");
    QTest::addColumn<Rows>("expected");
    // No interval: portrait sessions 1+4+8 = 13 over three orders, the album at 2, and item 77's
    // 16 under Miscellaneous; status index 2 lists them all.
    QTest::newRow("ordered items, all") << false << 2
                                        << Rows{{u"Portrait session"_s, u"3"_s, u"13"_s, u"13"_s},
                                                {u"Album"_s, u"1"_s, u"2"_s, u"2"_s},
                                                {u"Miscellaneous"_s, u"1"_s, u"16"_s, u"16"_s},
                                                {u"Sum Total"_s, u"5"_s, u"USD 31"_s, u"USD 31"_s}};
    // Status index 1 keeps only the pending album order.
    QTest::newRow("ordered items, pending") << false << 1
                                            << Rows{{u"Portrait session"_s, u"0"_s, u"0"_s, u"0"_s},
                                                    {u"Album"_s, u"1"_s, u"2"_s, u"2"_s},
                                                    {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                                                    {u"Sum Total"_s, u"1"_s, u"USD 2"_s, u"USD 2"_s}};
    // The status does not filter expenditures; both are listed at index 0.
    QTest::newRow("expenditure items") << true << 0
                                       << Rows{{u"Paper"_s, u"2"_s, u"5"_s, u"6.35"_s},
                                               {u"Ink"_s, u"0"_s, u"0"_s, u"0"_s},
                                               {u"Miscellaneous"_s, u"1"_s, u"3"_s, u"3"_s},
                                               {u"Sum Total"_s, u"3"_s, u"USD 8"_s, u"USD 9.35"_s}};
}

void TestReportsPages::reportingListsEveryRow()
{
    QFETCH(bool, expenditures);
    QFETCH(int, status);
    QFETCH(Rows, expected);
    auto page = makePage<ReportingPage>();
    // The page opens on ordered items with status All, and the list's captions differ from the
    // printout's headings.
    QVERIFY(page->RadioButtonReportingOrderedItems->isChecked());
    QCOMPARE(page->ComboBoxReportingOptionStatus->currentText(), u"All"_s);
    QCOMPARE(page->ListViewReporting->columnCaptions(),
             (QStringList{u"Item"_s, u"Quantity"_s, u"Total Price"_s, u"Total Price With VAT"_s}));
    if (expenditures)
        page->RadioButtonReportingExpenditureItems->click();
    page->ComboBoxReportingOptionStatus->setCurrentIndex(status);
    page->ButtonGenerateReport->click();
    QCOMPARE(ListRows(page->ListViewReporting), expected);
}

void TestReportsPages::reportingIntervalIsWholeDays()
{
    auto page = makePage<ReportingPage>();
    setInterval(page->CheckBoxReprtingInterval, page->DateTimePickerReportingIntervalStartDate,
                page->DateTimePickerReportingIntervalEndDate, QDate(2024, 3, 10), QDate(2024, 3, 12));
    page->ButtonGenerateReport->click();
    // The orders at 00:00 of the 10th and 23:59:59.999 of the 12th count;
    // those a millisecond outside do not.
    QCOMPARE(ListRows(page->ListViewReporting),
             (Rows{{u"Portrait session"_s, u"1"_s, u"1"_s, u"1"_s},
                   {u"Album"_s, u"1"_s, u"2"_s, u"2"_s},
                   {u"Miscellaneous"_s, u"1"_s, u"16"_s, u"16"_s},
                   {u"Sum Total"_s, u"3"_s, u"USD 19"_s, u"USD 19"_s}}));
    // The stored report keeps the exact first and last instants of the chosen days.
    QCOMPARE(page->generatedReport()->interval.start, At(10, 0, 0, 0, 0));
    QCOMPARE(page->generatedReport()->interval.end, At(12, 23, 59, 59, 999));
}

void TestReportsPages::reportingRefusesAnEndBeforeTheStart()
{
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    auto page = makePage<ReportingPage>();
    page->ButtonGenerateReport->click();
    // A first report fills the list, so the test can see the refused report clear it.
    QCOMPARE(ListRows(page->ListViewReporting).value(0).value(0), u"Portrait session"_s);
    // Another report over an interval that ends before it starts: the
    // ordered items must not stay under the new choice.
    page->RadioButtonReportingExpenditureItems->click();
    setInterval(page->CheckBoxReprtingInterval, page->DateTimePickerReportingIntervalStartDate,
                page->DateTimePickerReportingIntervalEndDate, QDate(2024, 3, 12), QDate(2024, 3, 10));
    page->ButtonGenerateReport->click();
    // The message gives the end date first, then the start, both in the default US short format.
    QCOMPARE(boxes.texts(), QStringList{u"The interval ends (3/10/2024) before it starts (3/12/2024). Please choose "
                                        u"an end date on or after the start date."_s});
    // The refused choice clears both the list and the stored report, so printing then asks for a
    // report and opens no dialog.
    QCOMPARE(ListRows(page->ListViewReporting), Rows{});
    QVERIFY(!page->generatedReport());
    page->ToolButtonReportingPrint->click();
    QCOMPARE(boxes.lastText(), u"Please generate a report first!"_s);
    QVERIFY(dialogs.shown().isEmpty());
}

void TestReportsPages::reportingIntervalButtons()
{
    auto page = makePage<ReportingPage>();
    // The fixed clock's February has 29 days, so the this-month end date checks daysInMonth in a
    // leap year.
    const QDate today = m_clock.now().date();
    page->ButtonReportingIntervalThisMonth->click();
    QCOMPARE(page->DateTimePickerReportingIntervalStartDate->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(page->DateTimePickerReportingIntervalEndDate->date(),
             QDate(today.year(), today.month(), today.daysInMonth()));
    page->ButtonReportingIntervalThisYear->click();
    QCOMPARE(page->DateTimePickerReportingIntervalStartDate->date(), QDate(today.year(), 1, 1));
    QCOMPARE(page->DateTimePickerReportingIntervalEndDate->date(), QDate(today.year(), 12, 31));
    page->ButtonReprtingIntervalToday->click();
    QCOMPARE(page->DateTimePickerReportingIntervalStartDate->date(), today);
    QCOMPARE(page->DateTimePickerReportingIntervalEndDate->date(), today);
}

void TestReportsPages::reportPrintsAsGenerated()
{
    m_db->settings.setPrintHeaderOnReport(false);
    auto page = makePage<ReportingPage>();
    setInterval(page->CheckBoxReprtingInterval, page->DateTimePickerReportingIntervalStartDate,
                page->DateTimePickerReportingIntervalEndDate, QDate(2024, 3, 10), QDate(2024, 3, 12));
    page->ButtonGenerateReport->click();
    // Changed after generating: the print still shows what was generated.
    page->RadioButtonReportingExpenditureItems->click();
    page->DateTimePickerReportingIntervalEndDate->setDate(QDate(2024, 3, 31));

    const QString pdf = m_folder.filePath(u"ordered-items.pdf"_s);
    ScriptedDialogs dialogs;
    // The scripted output options dialog picks a file, names the PDF and confirms; pending() being
    // 0 below proves the dialog was shown.
    dialogs.expect<TFormOutputOptions>([&](TFormOutputOptions &options) {
        options.RadioButtonFile->click();
        options.EditFileName->setText(pdf);
        options.ButtonOK->click();
        return options.result();
    });
    page->ToolButtonReportingPrint->click();
    QCOMPARE(dialogs.pending(), 0);
    const QString text = PageText(pdf, 1);
    QVERIFY2(text.contains(u"Ordered items report, printed:"_s), qPrintable(text));
    // The print shows the generated ordered items report over 10..12, not the expenditure choice
    // or the end date changed afterwards.
    QVERIFY(text.contains(u"Interval: 3/10/2024 - 3/12/2024"_s));
    QVERIFY(text.contains(QRegularExpression(u"Album +1 +2 +2"_s)));
    QVERIFY(text.contains(QRegularExpression(u"Sum Total +3 +USD 19 +USD 19"_s)));
    QVERIFY(!text.contains(u"Expenditure"_s));
    // The PDF title names the kind and both days, joined by an en dash; the creator carries the
    // program's version text.
    QCOMPARE(DocumentTitle(pdf), u"Ordered items 10 Mar 2024 \u2013 12 Mar 2024"_s);
    QCOMPARE(DocumentCreator(pdf), u"Kalvora "_s + QString::fromUtf8(KALVORA_VERSION_TEXT));
    QCOMPARE(dialogs.noticeTexts(), QStringList{u"The PDF file was saved:\n"_s + pdf});
}

void TestReportsPages::reportPrintNeedsAReport()
{
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    auto page = makePage<ReportingPage>();
    page->ToolButtonReportingPrint->click();
    QCOMPARE(boxes.lastText(), u"Please generate a report first!"_s);
    // The notice is an information box, and no other dialog opens.
    QCOMPARE(int(boxes.requests().first().kind), int(MessageKind::Information));
    QVERIFY(dialogs.shown().isEmpty());
}

void TestReportsPages::reportingSurvivesAMissingLinesTable()
{
    // The extra order's lines table is dropped, so the first generate shows the server's message
    // in an error dialog and leaves no list and no stored report.
    const qint32 order = m_db->addOrder(At(11), 1, true, {{u"10"_s, 1, M(1), 0, 0}});
    m_db->addInvoice(order, At(11), u"Normal"_s);
    m_db->dropLinesTable(order);
    ScriptedDialogs dialogs;
    auto page = makePage<ReportingPage>();
    page->ButtonGenerateReport->click();
    QCOMPARE(dialogs.errorTexts(), QStringList{u"Invalid object name 'OrderDetails"_s + QString::number(order) + u"'."_s});
    QCOMPARE(page->ListViewReporting->listerModel()->rowCount(), 0);
    QVERIFY(!page->generatedReport());
    // Once the table is back, the page reports again.
    ExecuteStatement(*m_db->holder, SchemaStatements::createOrderDetails(order));
    page->ButtonGenerateReport->click();
    QCOMPARE(page->ListViewReporting->listerModel()->rowCount(), 4);
}

void TestReportsPages::chartDrawsTheDays()
{
    auto page = makePage<ChartsPage>();
    // Before any generate, the chart has its default title and a series named Series1.
    QCOMPARE(page->Chart->chart()->title(), u"Kalvora Chart"_s);
    QCOMPARE(page->series()->objectName(), u"Series1"_s);
    setInterval(page->CheckBoxChartsInterval, page->DateTimePickerChartsIntervalStart,
                page->DateTimePickerChartsIntervalEnd, QDate(2024, 3, 9), QDate(2024, 3, 13));
    page->ButtonChartsGenerate->click();

    QChart *chart = page->Chart->chart();
    QCOMPARE(chart->series().size(), 1);
    QAreaSeries *series = page->series();
    QCOMPARE(chart->series().first(), series);
    QCOMPARE(chart->title(), u"Ordered Items 3/9/2024 - 3/13/2024 Status: All"_s);
    QList<double> values;
    for (const QPointF &point : series->upperSeries()->points())
        values.append(point.y());
    // One point per day of 9..13, in order 4, 1, 16, 2 and 8, each the net sum of that day's
    // ordered items.
    QCOMPARE(values, (QList<double>{4, 1, 16, 2, 8}));
    // Points are indexed by day from 0, so the 11th sits at x = 2.
    QCOMPARE(series->upperSeries()->at(2).x(), 2.0);
    QCOMPARE(series->brush().gradient()->stops().first().second, QColor(191, 0, 0));
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(page->Chart->rubberBand(), QChartView::RectangleRubberBand);
    QCOMPARE(page->dayAxis()->categoriesLabels(),
             (QStringList{u"3/9/2024"_s, u"3/10/2024"_s, u"3/11/2024"_s, u"3/12/2024"_s, u"3/13/2024"_s}));

    // The expenditure chart ignores the status and names none.
    page->ComboBoxChartsOptionStatus->setCurrentIndex(0);
    page->RadioButtonChartsExpenditureItems->click();
    page->ButtonChartsGenerate->click();
    QCOMPARE(page->Chart->chart()->series().size(), 1);
    QCOMPARE(page->Chart->chart()->title(), u"Expenditure Items 3/9/2024 - 3/13/2024"_s);
    // Both expenditures fall on the 11th: 5 + 3 = 8, which is net, since the gross would be 9.35.
    QCOMPARE(page->series()->upperSeries()->at(2).y(), 8.0);
}

void TestReportsPages::manyYearsKeepFewLabelsAndZoomRelabels()
{
    // An expenditure ten years back stretches the chart without an interval from that day to the
    // last expenditure day.
    m_db->addExpenditure(1, 1, M(5), 0, ReportsDatabase::at(2014, 3, 11, 8));
    auto page = makePage<ChartsPage>();
    page->RadioButtonChartsExpenditureItems->click();
    page->ButtonChartsGenerate->click();
    const int points = page->series()->upperSeries()->count();
    // One point per day, both ends included.
    QCOMPARE(points, int(QDate(2014, 3, 11).daysTo(QDate(2024, 3, 11))) + 1);
    const QStringList labels = page->dayAxis()->categoriesLabels();
    // New year's days, readable.
    QCOMPARE(labels, (QStringList{u"1/1/2015"_s, u"1/1/2016"_s, u"1/1/2017"_s, u"1/1/2018"_s, u"1/1/2019"_s,
                                  u"1/1/2020"_s, u"1/1/2021"_s, u"1/1/2022"_s, u"1/1/2023"_s, u"1/1/2024"_s}));

    // Zoomed into about a month: labels for the days shown, again few.
    QCategoryAxis *axis = page->dayAxis();
    // The last 31 points run from 10 February to 11 March 2024. Changing the range relabels the
    // axis with between 3 and MaximumDayLabels labels, each a date inside that range.
    axis->setRange(points - 31, points - 1);
    const QStringList zoomed = axis->categoriesLabels();
    QVERIFY(zoomed.size() >= 3 && zoomed.size() <= ChartsPage::MaximumDayLabels);
    for (const QString &label : zoomed) {
        // Labels parse back with the default locale's short date format.
        const QDate day = QLocale().toDate(label, ShortDateFormat(QLocale()));
        QVERIFY2(day >= QDate(2024, 2, 10) && day <= QDate(2024, 3, 11), qPrintable(label));
    }
}

void TestReportsPages::chartKeepsItsTitleWhenNothingIsFound()
{
    ScriptedMessageBoxes boxes;
    auto page = makePage<ChartsPage>();
    // Without an interval, the title starts at the earliest order day, the 9th.
    page->ButtonChartsGenerate->click();
    const QString title = page->Chart->chart()->title();
    QVERIFY(title.startsWith(u"Ordered Items 3/9/2024 - "_s));
    setInterval(page->CheckBoxChartsInterval, page->DateTimePickerChartsIntervalStart,
                page->DateTimePickerChartsIntervalEnd, QDate(2023, 1, 1), QDate(2023, 1, 31));
    page->ButtonChartsGenerate->click();
    // An interval with no rows keeps the old title and one series but empties its points, and
    // printing treats such a chart as no chart.
    QCOMPARE(page->Chart->chart()->title(), title);
    QCOMPARE(page->Chart->chart()->series().size(), 1);
    QCOMPARE(page->series()->upperSeries()->count(), 0);
    page->ToolButtonChartsPrint->click();
    QCOMPARE(boxes.lastText(), u"Please generate a chart first!"_s);
}

void TestReportsPages::chartRefusesAnEndBeforeTheStart()
{
    ScriptedMessageBoxes boxes;
    auto page = makePage<ChartsPage>();
    page->ButtonChartsGenerate->click();
    const int points = page->series()->upperSeries()->count();
    const QString title = page->Chart->chart()->title();
    setInterval(page->CheckBoxChartsInterval, page->DateTimePickerChartsIntervalStart,
                page->DateTimePickerChartsIntervalEnd, QDate(2024, 3, 12), QDate(2024, 3, 10));
    // A reversed interval shows the message and keeps the chart shown before it.
    page->ButtonChartsGenerate->click();
    QCOMPARE(boxes.lastText(), u"The interval ends (3/10/2024) before it starts (3/12/2024). Please choose an end "
                               u"date on or after the start date."_s);
    // The chart shown stays as it was.
    QCOMPARE(page->series()->upperSeries()->count(), points);
    QCOMPARE(page->Chart->chart()->title(), title);
}

void TestReportsPages::chartPrintWithoutPrinterOffersPdf()
{
    // Runs only where there is no default printer, because only then does the page offer a PDF
    // instead.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    auto page = makePage<ChartsPage>();
    setInterval(page->CheckBoxChartsInterval, page->DateTimePickerChartsIntervalStart,
                page->DateTimePickerChartsIntervalEnd, QDate(2024, 3, 9), QDate(2024, 3, 13));
    page->ButtonChartsGenerate->click();

    // No: nothing is written.
    {
        ScriptedMessageBoxes boxes;
        // Answering No ends printing before any file dialog opens.
        boxes.setNextAnswer(MessageButton::No);
        ScriptedFileDialogs files;
        page->ToolButtonChartsPrint->click();
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(boxes.lastText().startsWith(u"The chart cannot be printed. No printer"_s));
        QVERIFY(boxes.lastText().contains(u"save the chart as a PDF file instead?"_s));
        QVERIFY(files.requests().isEmpty());
    }
    // Yes: a landscape PDF of the chart, titled as the chart; the user is
    // told where it went.
    const QString pdf = m_folder.filePath(u"chart.pdf"_s);
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    ScriptedFileDialogs files;
    // The file dialog returns a path in the test folder; the page writes the PDF there and tells
    // the user.
    files.setNextAnswer({pdf});
    ScriptedDialogs dialogs;
    page->ToolButtonChartsPrint->click();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(dialogs.noticeTexts(), QStringList{u"The PDF file was saved:\n"_s + pdf});
    QCOMPARE(DocumentTitle(pdf), u"Ordered Items 3/9/2024 - 3/13/2024 Status: All"_s);
    QCOMPARE(DocumentCreator(pdf), u"Kalvora "_s + QString::fromUtf8(KALVORA_VERSION_TEXT));
    const QSizeF size = PageSizePoints(pdf);
    // PageSizePoints shows the page wider than tall.
    QVERIFY2(size.width() > size.height(), "the chart page is landscape");
    const QString text = PageText(pdf, 1);
    QVERIFY2(text.contains(u"Ordered Items 3/9/2024 - 3/13/2024 Status: All"_s), qPrintable(text));
    QVERIFY(text.contains(u"3/11/2024"_s));
}

void TestReportsPages::printedChartKeepsEveryDayLabelWhole_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("last"); // the interval runs from 1 March 2024
    QTest::newRow("en_US, two months") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2024, 4, 30);
    QTest::newRow("en_US, one month") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2024, 3, 31);
    QTest::newRow("hu_HU, two months") << QLocale(QLocale::Hungarian, QLocale::Hungary) << QDate(2024, 4, 30);
    QTest::newRow("de_DE, eleven days") << QLocale(QLocale::German, QLocale::Germany) << QDate(2024, 3, 11);
}

void TestReportsPages::printedChartKeepsEveryDayLabelWhole()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    QFETCH(QLocale, locale);
    QFETCH(QDate, last);
    QLocale::setDefault(locale);
    auto page = makePage<ChartsPage>();
    // A fixed page size gives the axis the same room for labels in every row.
    page->resize(1004, 640);
    setInterval(page->CheckBoxChartsInterval, page->DateTimePickerChartsIntervalStart,
                page->DateTimePickerChartsIntervalEnd, QDate(2024, 3, 1), last);
    page->ButtonChartsGenerate->click();
    const QStringList labels = page->dayAxis()->categoriesLabels();
    // At least nine labels on screen are required, so that the PDF check covers many labels.
    QVERIFY(labels.size() >= 9);

    // The file name is the row's tag with spaces turned into hyphens.
    const QString pdf = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".pdf"_s);
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    ScriptedFileDialogs files;
    files.setNextAnswer({pdf});
    ScriptedDialogs dialogs;
    page->ToolButtonChartsPrint->click();
    const QString text = PageText(pdf, 1);
    // An ellipsis in either form would mean the printed axis cut a label short, and every label
    // shown on screen must appear in the PDF text.
    QVERIFY2(!text.contains(u"\u2026"_s) && !text.contains(u"..."_s), qPrintable(text));
    for (const QString &label : labels)
        QVERIFY2(text.contains(label), qPrintable(label + u" missing in:\n"_s + text));
}

void TestReportsPages::chartPrintNeedsAChart()
{
    ScriptedMessageBoxes boxes;
    auto page = makePage<ChartsPage>();
    page->ToolButtonChartsPrint->click();
    QCOMPARE(boxes.lastText(), u"Please generate a chart first!"_s);
    QCOMPARE(int(boxes.requests().first().kind), int(MessageKind::Information));
}

void TestReportsPages::chartSurvivesAMissingLinesTable()
{
    const qint32 order = m_db->addOrder(At(11), 1, true, {{u"10"_s, 1, M(1), 0, 0}});
    m_db->addInvoice(order, At(11), u"Normal"_s);
    m_db->dropLinesTable(order);
    ScriptedDialogs dialogs;
    auto page = makePage<ChartsPage>();
    page->ButtonChartsGenerate->click();
    QCOMPARE(dialogs.errorTexts(), QStringList{u"Invalid object name 'OrderDetails"_s + QString::number(order) + u"'."_s});
    // A failed ordered items chart keeps the default title and an empty series, while the
    // expenditure chart still draws.
    QCOMPARE(page->Chart->chart()->title(), u"Kalvora Chart"_s);
    QCOMPARE(page->series()->upperSeries()->count(), 0);
    page->RadioButtonChartsExpenditureItems->click();
    page->ButtonChartsGenerate->click();
    QVERIFY(page->series()->upperSeries()->count() > 0);
}

void TestReportsPages::chartTodaySetsOnlyTheEnd()
{
    auto page = makePage<ChartsPage>();
    page->DateTimePickerChartsIntervalStart->setDate(QDate(2020, 5, 5));
    page->DateTimePickerChartsIntervalEnd->setDate(QDate(2020, 5, 6));
    // The button moves only the end picker, to the clock's day.
    page->ButtonChartsEndDateToday->click();
    QCOMPARE(page->DateTimePickerChartsIntervalStart->date(), QDate(2020, 5, 5));
    QCOMPARE(page->DateTimePickerChartsIntervalEnd->date(), m_clock.now().date());
}

KALVORA_TEST_MAIN(TestReportsPages)
#include "tst_ReportsPages.moc"
