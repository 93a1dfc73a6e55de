/*
 * Prints order printouts and hand-drawn lines to PDF through QPdfWriter and RunReport, then reads
 * the files back with the poppler command-line tools: pdftotext for text and word boxes, pdfinfo
 * for the page count and pdftoppm for a grayscale image whose pixels are sampled. Every test
 * writes into the shared temporary folder m_folder. initTestCase checks that folder and the
 * presence of pdftotext, so it must pass before the text checks mean anything. The logo test also
 * replays the printout onto a RecordingReportCanvas and compares the recorded positions, in
 * inches, with the PDF's word boxes, in points.
 */
#include "PrintoutFixture.h"
#include "TestEnvironment.h"

#include "reports/OrderPrintout.h"
#include "reports/ReportEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportstest;

namespace {

// Runs a poppler tool and returns its standard output.
QByteArray Poppler(const QString &tool, const QStringList &arguments)
{
    // An empty result stands for every failure: a missing tool, no exit within 60 seconds, or a
    // non-zero exit code. Callers then get empty text, a page count of -1 or a null image.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing (Debian package poppler-utils)", qPrintable(tool));
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// The same number after -f and -l limits the output to that one page, and "-" sends it to standard
// output. -layout keeps a table row on one line, which the column regex in orderPrintsAsTwoCopies
// needs.
QString PageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    return QString::fromUtf8(
        Poppler(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf,
                 QStringLiteral("-")}));
}

// Returns -1 when no "Pages:" line is found, including when pdfinfo failed and returned nothing.
int PageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// -singlefile makes pdftoppm write exactly stem.png with no page suffix, so each call overwrites
// the previous page.png in the folder. The image is converted to grayscale so Dark can judge it by
// lightness. If rendering failed, the loaded image is null.
QImage PageImage(const QString &pdf, int page, int dpi, const QString &folder)
{
    const QString number = QString::number(page);
    const QString stem = folder + QStringLiteral("/page");
    Poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                         QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool Dark(const QImage &image, int x, int y)
{
    // Points outside the image count as light, so a sample taken off the page fails a Dark check
    // but passes a !Dark check. Lightness runs from 0 to 255, and 128 is the cut-off.
    return image.valid(x, y) && image.pixelColor(x, y).lightness() < 128;
}

// The share of dark pixels in a rectangle of pixels.
double DarkShare(const QImage &image, const QRect &area)
{
    // Both bounds are inclusive, matching QRect's width and height, so the count divides by the
    // number of pixels visited. For example, 96 dark pixels in a 10 by 10 area give 0.96.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += Dark(image, x, y) ? 1 : 0;
    }
    return double(dark) / double(area.width() * area.height());
}

// Prints the order into `file` on paper of the given size.
ReportRunResult PrintToPdf(const OrderPrintout &printout, const QString &file, const QPageSize &size)
{
    // The page size must be set before RunReport begins painting on the writer.
    QPdfWriter writer(file);
    writer.setPageSize(size);
    return RunReport(writer, printout.allCopiesReport());
}

} // namespace

class TestPdfOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderPrintsAsTwoCopies();
    void hungarianTextSurvives();
    void positionsAreInchesFromThePaperCorner();
    void pdfMatchesTheRecordingAndShowsTheLogo();

private:
    QTemporaryDir m_folder;
};

void TestPdfOutput::initTestCase()
{
    RegisterReportFonts();
    QVERIFY(m_folder.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext is missing: install poppler-utils (tools/debian-packages.txt)");
}

void TestPdfOutput::orderPrintsAsTwoCopies()
{
    const OrderPrintout printout(SmallOrder());
    const QString file = m_folder.filePath(QStringLiteral("order.pdf"));
    const ReportRunResult result = PrintToPdf(printout, file, QPageSize(QPageSize::Letter));
    QVERIFY(result.finished());
    // The engine's page count and the PDF's page count must agree: one page for each copy.
    QCOMPARE(result.pages, 2);
    QCOMPARE(PageCount(file), 2);

    const QString first = PageText(file, 1);
    const QString second = PageText(file, 2);
    // Both copies must carry the whole body. Only the copy line, checked afterwards, differs
    // between them.
    for (const char *text : {"INVOICE", "Invoice number: INV-17", "Brightlight Studio", "Anna Smith",
                             "Portrait session", "Discount: 10%", "49.68621", "Gross total:", "141.3724 USD",
                             "Amount in words: one hundred and forty one dollars and thirty seven cents.",
                             "Thank you for your purchase.", "Page generated with Kalvora version 1.0.0"}) {
        QVERIFY2(first.contains(QString::fromUtf8(text)), text);
        QVERIFY2(second.contains(QString::fromUtf8(text)), text);
    }
    QVERIFY(first.contains(QStringLiteral("Page: 1 - Original, copy 1 of 2")));
    QVERIFY(second.contains(QStringLiteral("Page: 1 - Copy 2 of 2")));
    // The table's columns read in order along the line.
    QVERIFY(first.contains(QRegularExpression(QStringLiteral(
        "1 +Portrait session +3 pcs +14\\.49 +43\\.47 +27% +3\\.9123 +11\\.7369 +55\\.2069"))));
}

void TestPdfOutput::hungarianTextSurvives()
{
    OrderPrintoutData data = SmallOrder();
    data.language = ShippedLanguage(QStringLiteral("Hungarian"));
    data.currency = QStringLiteral("HUF Hungary, Forint");
    data.PrintingInvoiceIsStorno = true;
    data.PrintingStornoInvoiceNumber = 16;
    // A single copy keeps the output to one page, so only page 1 is read.
    data.copies = 1;
    const OrderPrintout printout(data);
    const QString file = m_folder.filePath(QStringLiteral("storno.pdf"));
    QVERIFY(PrintToPdf(printout, file, QPageSize(QPageSize::A4)).finished());
    const QString text = PageText(file, 1);
    // The expected texts are UTF-8 literals, so they go through fromUtf8 to compare the accented
    // characters correctly.
    for (const char *expected : {"SZTORNÓ SZÁMLA", "Sztornózott számla sorszáma: INV-16", "Vevőazonosító: 7",
                                 "Bruttó összesen:", "-141.3724 HUF", "Azaz: mínusz egyszáznegyvenegy 37/100 HUF",
                                 "Oldal: 1 - Eredeti példány, 1 / 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestPdfOutput::positionsAreInchesFromThePaperCorner()
{
    // The writer paints inside margins of one inch; the report still
    // measures from the paper's corner.
    const QString file = m_folder.filePath(QStringLiteral("lines.pdf"));
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // If the margins moved the origin, every line would shift by 100 pixels at 100 dpi, and the
    // samples at pixel 200 would miss.
    writer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
    QSizeF pageSize;
    const ReportRunResult result = RunReport(writer, [&](ReportEngine &engine) {
        pageSize = QSizeF(engine.pageWidth(), engine.pageHeight());
        engine.setPenWidth(0.02);
        engine.drawLine(1.5, 2.0, 3.0, 2.0);
        engine.drawLine(5.0, 1.5, 5.0, 4.0);
    });
    QVERIFY(result.finished());
    // The page size is the full A4 sheet in inches. A margin-reduced size would be two inches
    // smaller in each direction.
    QVERIFY(std::abs(pageSize.width() - 8.27) < 0.01 && std::abs(pageSize.height() - 11.69) < 0.01);

    const QImage page = PageImage(file, 1, 100, m_folder.path());
    QVERIFY(!page.isNull());
    QVERIFY(std::abs(page.width() - 827) <= 1 && std::abs(page.height() - 1169) <= 1); // A4 at 100 dpi
    // The horizontal line from 1.5 to 3.0 inches at y 2.0 covers pixels 150 to 300 on row 200 at
    // 100 dpi. The pen is 0.02 inches, about 2 pixels wide, so rows 195 and 205 stay light.
    QVERIFY(Dark(page, 200, 200) && Dark(page, 290, 200) && !Dark(page, 200, 195) && !Dark(page, 200, 205));
    // Pixels 140 and 310 lie just beyond the line's ends at 150 and 300.
    QVERIFY(!Dark(page, 140, 200) && !Dark(page, 310, 200));
    // The vertical line at x 5.0 from y 1.5 to 4.0 covers pixel column 500 from row 150 to row
    // 400. Columns 495 and 505 lie beside it.
    QVERIFY(Dark(page, 500, 160) && Dark(page, 500, 390) && !Dark(page, 495, 300) && !Dark(page, 505, 300));
}

void TestPdfOutput::pdfMatchesTheRecordingAndShowsTheLogo()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    data.logo = {PictureBytes(400, 200, "PNG"), QString()};
    const OrderPrintout printout(data);
    RecordingReportCanvas canvas;
    ReportEngine engine(canvas);
    // The same printout is recorded and also written to PDF, so the recorded inches can be checked
    // against the PDF's layout.
    printout.printAllCopies(engine);
    const QString file = m_folder.filePath(QStringLiteral("logo.pdf"));
    QVERIFY(PrintToPdf(printout, file, QPageSize(QPageSize::Letter)).finished());

    // Word boxes of the PDF, in points, against the recorded texts.
    const QString boxes = QString::fromUtf8(Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file,
                                                                                   QStringLiteral("-")}));
    // PDF points divided by 72 give inches. Each word's left edge must lie within 0.02 inches of
    // the recorded text's left edge, and its recorded baseline must fall between the box's top and
    // bottom. The first box found is paired with the first recorded text containing the word.
    for (const char *word : {"Gross", "Portrait", "Customer", "Thank"}) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                                              "yMax=\"([\\d.]+)\">%1<")
                                   .arg(QString::fromUtf8(word)))
                .match(boxes);
        QVERIFY2(match.hasMatch(), word);
        const QList<ReportItem> recorded = canvas.textsContaining(QString::fromUtf8(word));
        QVERIFY2(!recorded.isEmpty(), word);
        const ReportItem &item = recorded.first();
        QVERIFY2(std::abs(match.captured(1).toDouble() / 72 - item.left()) < 0.02, word);
        QVERIFY2(match.captured(2).toDouble() / 72 < item.baseline && item.baseline < match.captured(3).toDouble() / 72,
                 word);
    }

    // The logo fills its rectangle; the paper beside it stays white.
    const ReportItem logo = canvas.itemsOfKind(ReportItem::Kind::Image).value(0);
    // value(0) yields a default item when no image was recorded, and its empty rectangle fails
    // here.
    QVERIFY(!logo.rect.isEmpty());
    const QImage page = PageImage(file, 1, 100, m_folder.path());
    // Inches times 100 dpi give pixels. Shrinking the area by 3 pixels on each side keeps
    // anti-aliased edges out of the share. The test relies on the fixture picture rendering dark.
    const QRect inside = QRectF(logo.rect.topLeft() * 100, logo.rect.size() * 100).toRect().adjusted(3, 3, -3, -3);
    QVERIFY(DarkShare(page, inside) > 0.95);
    // The same-sized area, moved down by its own height plus 10 pixels, lies below the logo and
    // must stay mostly light.
    QVERIFY(DarkShare(page, inside.translated(0, inside.height() + 10)) < 0.2);
}

KALVORA_TEST_GUI_MAIN(TestPdfOutput)
#include "tst_PdfOutput.moc"
