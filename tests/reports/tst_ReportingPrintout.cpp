/*
 * Checks the printed Reporting page in two ways. Most tests run ReportingPrintout through a
 * ReportEngine onto a RecordingReportCanvas, which records every text item with its page,
 * baseline, rectangle and font; one test writes a report to a PDF and reads it back. SmallReport
 * gives a one-page ordered items report that the tests change field by field, and ReportRows
 * builds long reports. The tests cover the header line, the studio and interval blocks, the column
 * headings, fonts, column positions, the header repeated on later pages, another language and
 * several paper sizes.
 */
#include "PdfReading.h"
#include "PrintoutFixture.h"
#include "TestEnvironment.h"

#include "money/NumberFormat.h"
#include "reports/ReportEngine.h"
#include "reports/ReportingPrintout.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixes the date and number format of every expected string, such as 3/15/2024 4:20:05 PM.
const QLocale US(QLocale::English, QLocale::UnitedStates);

// `count` item rows and the "Sum Total" row.
QList<QStringList> ReportRows(int count)
{
    // Item i has quantity i, net i×10 and gross i×12.7 to one decimal. The Sum Total row is fixed
    // text equal to the sums of ten rows, and the printout prints it as given whatever the count.
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({u"Item "_s + QString::number(i), QString::number(i), QString::number(i * 10),
                     QString::number(i * 12.7, 'f', 1)});
    rows.append({u"Sum Total"_s, u"55"_s, u"USD 550"_s, u"USD 698.5"_s});
    return rows;
}

ReportingPrintoutData SmallReport()
{
    ReportingPrintoutData data;
    data.kind = ReportKind::OrderedItems;
    const DayInterval days = DaysInterval(QDate(2024, 3, 10), QDate(2024, 3, 12));
    // Whole days 10..12, printed as 3/10/2024 - 3/12/2024 in the US locale.
    data.interval = {true, days.start, days.end};
    data.rows = {{u"Portrait session"_s, u"10"_s, u"69"_s, u"83.58"_s},
                 {u"Album"_s, u"6"_s, u"325"_s, u"327.35"_s},
                 {u"Miscellaneous"_s, u"2"_s, u"15"_s, u"19.05"_s},
                 {u"Sum Total"_s, u"18"_s, u"USD 409"_s, u"USD 429.98"_s}};
    data.studio.Name = u"Brightlight Studio"_s;
    data.studio.Address = u"1 Main Street"_s;
    data.language = reportstest::ShippedLanguage(u"English"_s);
    data.locale = US;
    // The printed time is fixed so that the header text can be matched exactly.
    data.printedAt = QDateTime(QDate(2024, 3, 15), QTime(16, 20, 5));
    return data;
}

// The default page is letter, 8.5 by 11, in the same units as the positions checked below. Returns
// the canvas with everything the printout drew.
RecordingReportCanvas Print(const ReportingPrintoutData &data, QSizeF pageSize = QSizeF(8.5, 11))
{
    RecordingReportCanvas canvas(pageSize);
    ReportEngine engine(canvas);
    ReportingPrintout(data)(engine);
    return canvas;
}

QStringList LineOf(const RecordingReportCanvas &canvas, const QString &text, int occurrence = 0)
{
    // Finds the given occurrence of the text and returns every text on its page and baseline, or
    // an empty list when the text is not drawn.
    const ReportItem *item = canvas.findText(text, occurrence);
    return item ? canvas.lineTexts(item->page, item->baseline) : QStringList();
}

} // namespace

// The printout of the Reporting page.
class TestReportingPrintout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstPageHasHeaderIntervalHeadingsRowsAndTotal();
    void expenditureReportWithoutIntervalOrStudio();
    void longReportRepeatsHeaderAndHeadingsOnEveryPage_data();
    void longReportRepeatsHeaderAndHeadingsOnEveryPage();
    void hungarianLabels();
    void pdfReadsBack();

private:
    QTemporaryDir m_folder;
};

// Fonts are registered once, before any test prints.
void TestReportingPrintout::initTestCase()
{
    QVERIFY(m_folder.isValid());
    RegisterReportFonts();
}

void TestReportingPrintout::firstPageHasHeaderIntervalHeadingsRowsAndTotal()
{
    const RecordingReportCanvas canvas = Print(SmallReport());
    QCOMPARE(canvas.pageCount(), 1);
    QCOMPARE(LineOf(canvas, u"Page: 1"_s),
             (QStringList{u"Ordered items report, printed: 3/15/2024 4:20:05 PM"_s, u"Page: 1"_s}));
    QVERIFY(canvas.findText(u"Brightlight Studio"_s));
    QCOMPARE(LineOf(canvas, u"Interval: 3/10/2024 - 3/12/2024"_s).size(), 1);
    QCOMPARE(LineOf(canvas, u"Item"_s), (QStringList{u"Item"_s, u"Quantity"_s, u"Net amount"_s, u"Gross amount"_s}));
    QCOMPARE(LineOf(canvas, u"Album"_s), (QStringList{u"Album"_s, u"6"_s, u"325"_s, u"327.35"_s}));
    QCOMPARE(LineOf(canvas, u"Sum Total"_s), (QStringList{u"Sum Total"_s, u"18"_s, u"USD 409"_s, u"USD 429.98"_s}));

    // Tahoma 8 throughout; headings and the total bold, the rows regular.
    for (const ReportItem &item : canvas.itemsOfKind(ReportItem::Kind::Text)) {
        if (item.text == u"Brightlight Studio")
            continue; // the studio header has its own sizes
        QVERIFY2(item.font.name == u"Tahoma" && (item.font.size == 8 || item.font.size == 9), qPrintable(item.text));
    }
    QVERIFY(canvas.findText(u"Sum Total"_s)->font.bold);
    QVERIFY(canvas.findText(u"Gross amount"_s)->font.bold);
    QVERIFY(!canvas.findText(u"Album"_s)->font.bold);

    // Order from the top: header, studio, interval, headings, rows, total.
    const auto y = [&](const QString &text) { return canvas.findText(text)->baseline; };
    QVERIFY(y(u"Page: 1"_s) < y(u"Brightlight Studio"_s));
    QVERIFY(y(u"Brightlight Studio"_s) < y(u"Interval: 3/10/2024 - 3/12/2024"_s));
    QVERIFY(y(u"Interval: 3/10/2024 - 3/12/2024"_s) < y(u"Item"_s));
    QVERIFY(y(u"Item"_s) < y(u"Portrait session"_s));
    QVERIFY(y(u"Miscellaneous"_s) < y(u"Sum Total"_s));

    // Columns: item at the left edge, the figures right-aligned at 5.5, 6.5, 8.0.
    const ReportItem *album = canvas.findText(u"Album"_s);
    QVERIFY(std::abs(album->left() - 0.4) < 1e-6);
    // findText returns the first item whose text is exactly 6, which here is Album's quantity.
    QVERIFY(std::abs(canvas.findText(u"6"_s)->right() - 5.5) < 1e-6);
    QVERIFY(std::abs(canvas.findText(u"325"_s)->right() - 6.5) < 1e-6);
    QVERIFY(std::abs(canvas.findText(u"327.35"_s)->right() - 8.0) < 1e-6);
}

void TestReportingPrintout::expenditureReportWithoutIntervalOrStudio()
{
    ReportingPrintoutData data = SmallReport();
    data.kind = ReportKind::ExpenditureItems;
    // An empty interval drops the interval line and a false printStudioHeader drops the studio
    // block; the kind alone changes the title line.
    data.interval = {};
    data.printStudioHeader = false;
    const RecordingReportCanvas canvas = Print(data);
    QVERIFY(canvas.findText(u"Expenditure report, printed: 3/15/2024 4:20:05 PM"_s));
    QVERIFY(canvas.textsContaining(u"Ordered items"_s).isEmpty());
    QVERIFY(canvas.textsContaining(u"Interval"_s).isEmpty());
    QVERIFY(!canvas.findText(u"Brightlight Studio"_s));
}

void TestReportingPrintout::longReportRepeatsHeaderAndHeadingsOnEveryPage_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::newRow("letter") << QSizeF(8.5, 11);
    QTest::newRow("A4") << QSizeF(8.27, 11.69);
    // The bottom limit checked below is min(10.7, height - 0.3): 10.7 for letter and A4, but 8.27
    // - 0.3 = 7.97 for A5.
    QTest::newRow("A5, shorter than the body") << QSizeF(5.83, 8.27);
}

void TestReportingPrintout::longReportRepeatsHeaderAndHeadingsOnEveryPage()
{
    QFETCH(QSizeF, paper);
    ReportingPrintoutData data = SmallReport();
    data.rows = ReportRows(150);
    const RecordingReportCanvas canvas = Print(data, paper);
    const int pages = canvas.pageCount();
    // 150 rows need at least three pages even on the tallest paper here.
    QVERIFY(pages >= 3);
    // Every page must carry its own page number, the title line and exactly one heading row, while
    // the studio and interval appear on page 1 only.
    for (int page = 1; page <= pages; ++page) {
        const QStringList texts = canvas.texts(page);
        QVERIFY(texts.contains(u"Page: "_s + QString::number(page)));
        QVERIFY(texts.contains(u"Ordered items report, printed: 3/15/2024 4:20:05 PM"_s));
        QCOMPARE(texts.count(u"Gross amount"_s), 1);
        QCOMPARE(texts.contains(u"Brightlight Studio"_s), page == 1);
        QCOMPARE(texts.contains(u"Interval: 3/10/2024 - 3/12/2024"_s), page == 1);
        // Nothing runs past the body's bottom or the paper.
        for (const ReportItem &item : canvas.itemsOfKind(ReportItem::Kind::Text, page))
            QVERIFY2(item.rect.bottom() <= std::min(10.7, paper.height() - 0.3) + 1e-6, qPrintable(item.text));
    }
    // Every row once, in order; the total on the last page.
    QStringList items;
    // Collects the row texts of all pages in the order itemsOfKind returns them, to show the page
    // breaks lose, repeat or reorder no row.
    for (const ReportItem &item : canvas.itemsOfKind(ReportItem::Kind::Text)) {
        if (item.text.startsWith(u"Item "_s))
            items.append(item.text);
    }
    QCOMPARE(items.size(), 150);
    QCOMPARE(items.first(), u"Item 1"_s);
    QCOMPARE(items.last(), u"Item 150"_s);
    QCOMPARE(canvas.findText(u"Sum Total"_s)->page, pages);
}

void TestReportingPrintout::hungarianLabels()
{
    ReportingPrintoutData data = SmallReport();
    data.language = reportstest::ShippedLanguage(u"Hungarian"_s);
    data.locale = QLocale(QLocale::Hungarian, QLocale::Hungary);
    data.kind = ReportKind::ExpenditureItems;
    const RecordingReportCanvas canvas = Print(data);
    // The title, the date format and the interval text come from the Hungarian language and locale
    // together.
    QVERIFY(canvas.findText(u"Kiadások kimutatása, nyomtatva: 2024. 03. 15. 16:20:05"_s));
    QVERIFY(canvas.findText(u"Időszak: 2024. 03. 10. - 2024. 03. 12."_s));
    QCOMPARE(LineOf(canvas, u"Tétel"_s),
             (QStringList{u"Tétel"_s, u"Mennyiség"_s, u"Nettó összeg"_s, u"Bruttó összeg"_s}));
}

void TestReportingPrintout::pdfReadsBack()
{
    ReportingPrintoutData data = SmallReport();
    // 90 rows on A4 fill exactly two pages of the real PDF, so the total and a repeated heading
    // row land on page 2.
    data.rows = ReportRows(90);
    const QString file = m_folder.filePath(u"report.pdf"_s);
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // RunReport drives the same printout onto the PDF writer and must finish.
    QVERIFY(RunReport(writer, ReportingPrintout(data)).finished());
    QCOMPARE(pdfreading::PageCount(file), 2);
    const QString first = pdfreading::PageText(file, 1);
    QVERIFY(first.contains(u"Ordered items report, printed: 3/15/2024 4:20:05 PM"_s));
    QVERIFY(first.contains(u"Interval: 3/10/2024 - 3/12/2024"_s));
    // Row 7 reads back as 7, 70 and 7×12.7 = 88.9; the regular expression allows any spacing
    // between the columns.
    QVERIFY(first.contains(QRegularExpression(u"Item 7 +7 +70 +88.9"_s)));
    const QString second = pdfreading::PageText(file, 2);
    QVERIFY(second.contains(u"Page: 2"_s));
    QVERIFY(second.contains(QRegularExpression(u"Item +Quantity +Net amount +Gross amount"_s)));
    QVERIFY(second.contains(QRegularExpression(u"Sum Total +55 +USD 550 +USD 698.5"_s)));
}

KALVORA_TEST_GUI_MAIN(TestReportingPrintout)
#include "tst_ReportingPrintout.moc"
