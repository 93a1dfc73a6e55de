/*
 * Drives ReportEngine against a RecordingReportCanvas, which keeps each text, image and line with
 * its rectangle, baseline, font and page, in inches. This lets layout be checked exactly without a
 * printer. Recorder pairs a canvas with an engine set to Tahoma 8, the size the tests compare
 * against. The cases cover tab stops, line heights, goto positioning, wrapping, memos that break
 * across pages, fitting images to boxes and page numbering. They also cover RunReport, which
 * counts pages, stops when its progress callback returns false and reports a device that cannot be
 * opened.
 */
#include "TestEnvironment.h"

#include "reports/ReportEngine.h"
#include "reports/ReportRun.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The tolerance for comparing computed inches, which are doubles and may differ in the last bits.
constexpr double Eps = 1e-6;

struct Recorder {
    RecordingReportCanvas canvas;
    // Members are built in declaration order, so canvas must be declared above engine, which is
    // constructed from it.
    ReportEngine engine{canvas};

    Recorder()
    {
        engine.setFont(QStringLiteral("Tahoma"), 8);
    }
};

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tabStopsAlignTheirText_data();
    void tabStopsAlignTheirText();
    void tabStopsFillInOrderAndRestartOnANewLine();
    void wrappedTabTakesSeveralLines();
    void fittedTabShrinksTooWideText();
    void linesLeaveRoomForAccents_data();
    void linesLeaveRoomForAccents();
    void newLineAdvancesByTheTallerFont();
    void gotoXYSetsTheBaseline();
    void wrapping_data();
    void wrapping();
    void memoBreaksAcrossPages();
    void memoPrintsOneLineOnAPageTooShort();
    void fitToBox_data();
    void fitToBox();
    void bitmapsAndLinesAreRecorded();
    void pagesAreNumberedAndAnnounced();
    void runReportCountsAndCancels();
    void runReportOnAnUnwritableFileFails();
};

void TestReportEngine::initTestCase()
{
    RegisterReportFonts();
}

void TestReportEngine::tabStopsAlignTheirText_data()
{
    QTest::addColumn<ReportJustify>("justify");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("edge"); // which edge of the text is where
    QTest::addColumn<double>("at");
    // The tab cell starts at 2.0 and is 1.5 wide, so it ends at 3.5. A margin of 0.1 moves the
    // left edge to 2.1 and the right edge to 3.4. The centre is 2.0 + 1.5 / 2 = 2.75.
    QTest::newRow("left") << ReportJustify::Left << 0.0 << QStringLiteral("left") << 2.0;
    QTest::newRow("left with margin") << ReportJustify::Left << 0.1 << QStringLiteral("left") << 2.1;
    QTest::newRow("right") << ReportJustify::Right << 0.0 << QStringLiteral("right") << 3.5;
    QTest::newRow("right with margin") << ReportJustify::Right << 0.1 << QStringLiteral("right") << 3.4;
    QTest::newRow("centre") << ReportJustify::Center << 0.0 << QStringLiteral("centre") << 2.75;
}

void TestReportEngine::tabStopsAlignTheirText()
{
    QFETCH(ReportJustify, justify);
    QFETCH(double, margin);
    QFETCH(QString, edge);
    QFETCH(double, at);
    Recorder r;
    r.engine.setTab(2.0, justify, 1.5, margin);
    r.engine.printTab(QStringLiteral("14.49"));
    QCOMPARE(r.canvas.items().size(), 1);
    const ReportItem &item = r.canvas.items().first();
    QVERIFY(item.rect.width() > 0.1);
    const double measured = edge == u"left" ? item.left() : edge == u"right" ? item.right() : item.rect.center().x();
    QVERIFY2(std::abs(measured - at) < Eps, qPrintable(QString::number(measured)));
    // Text printed in a tab sits on the current line's baseline, which yPos reports.
    QVERIFY(std::abs(item.baseline - r.engine.yPos()) < Eps);
}

void TestReportEngine::tabStopsFillInOrderAndRestartOnANewLine()
{
    Recorder r;
    r.engine.setTab(0.4, ReportJustify::Left, 1.0);
    r.engine.setTab(2.0, ReportJustify::Left, 1.0);
    r.engine.printTab(QStringLiteral("a"));
    r.engine.printTab(QString()); // an empty cell only moves on
    // Two stops exist, and the first two calls used them both, so this text has no stop and is not
    // recorded.
    r.engine.printTab(QStringLiteral("past the last stop"));
    // A new line restarts at the first stop. An empty cell moves to the second stop, so "b" starts
    // at 2.0.
    r.engine.newLine();
    r.engine.printTab(QString());
    r.engine.printTab(QStringLiteral("b"));
    QCOMPARE(r.canvas.texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const ReportItem &b = r.canvas.items().at(1);
    QVERIFY(std::abs(b.left() - 2.0) < Eps);
    QVERIFY(b.baseline > r.canvas.items().at(0).baseline);

    r.engine.clearTabs();
    r.engine.newLine();
    // With every stop cleared, printTab records nothing and the item count stays at 2.
    r.engine.printTab(QStringLiteral("no stops"));
    QCOMPARE(r.canvas.items().size(), 2);
}

void TestReportEngine::wrappedTabTakesSeveralLines()
{
    Recorder r;
    r.engine.setTab(0.9, ReportJustify::Left, 1.0);
    r.engine.setTab(2.0, ReportJustify::Right, 1.0);
    // printTabWrapped returns the number of lines used and leaves lineTop alone, so the next tab
    // still prints on the first line.
    const double top = r.engine.lineTop();
    const int lines = r.engine.printTabWrapped(QStringLiteral("A description that needs several lines here"));
    r.engine.printTab(QStringLiteral("9.99"));
    QVERIFY(lines >= 3);
    QCOMPARE(r.engine.lineTop(), top); // the current line stays
    const QList<ReportItem> items = r.canvas.items();
    QCOMPARE(items.size(), lines + 1);
    for (int i = 0; i < lines; ++i) {
        // The first cell runs from 0.9 to 1.9. Each wrapped line must end inside it and sit one
        // lineHeight below the line before.
        QVERIFY(items.at(i).right() <= 1.9 + Eps);
        QVERIFY(std::abs(items.at(i).baseline - (r.engine.yPos() + i * r.engine.lineHeight())) < Eps);
    }
    QVERIFY(std::abs(items.last().baseline - r.engine.yPos()) < Eps);
}

void TestReportEngine::fittedTabShrinksTooWideText()
{
    Recorder r;
    r.engine.setTab(2.0, ReportJustify::Right, 0.5);
    r.engine.setTab(3.0, ReportJustify::Right, 0.5);
    r.engine.setTab(4.0, ReportJustify::Right, 0.2);
    // The boxes are 0.5, 0.5 and 0.2 inches wide, and 5 is the smallest size allowed.
    r.engine.printTabFitted(QStringLiteral("12.5"), 5);
    r.engine.printTabFitted(QStringLiteral("1234567.89"), 5);
    r.engine.printTabFitted(QStringLiteral("123456789.123456"), 5);
    const QList<ReportItem> items = r.canvas.items();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).font.size, 8.0); // fits: unchanged
    // Too wide: smaller, as large as fits, right-aligned in its box, on the
    // line's baseline.
    QVERIFY(items.at(1).font.size < 8.0 && items.at(1).font.size >= 5.0);
    // The shrunk text fills between 0.45 and 0.5 of its 0.5-inch box. Right-aligned in the cell at
    // 3.0, it ends at 3.5.
    QVERIFY(items.at(1).rect.width() <= 0.5 + Eps && items.at(1).rect.width() > 0.45);
    QVERIFY(std::abs(items.at(1).right() - 3.5) < Eps);
    QVERIFY(std::abs(items.at(1).baseline - items.at(0).baseline) < Eps);
    // Not even the smallest size fits: that size, running out to the left.
    QCOMPARE(items.at(2).font.size, 5.0);
    QVERIFY(items.at(2).left() < 4.0);
    // Fitting changes only the printed item, so the engine's own font is back at 8 afterwards.
    QCOMPARE(r.engine.font().size, 8.0);
}

void TestReportEngine::linesLeaveRoomForAccents_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::newRow("Tahoma 8") << QStringLiteral("Tahoma") << 8.0;
    QTest::newRow("Tahoma 12") << QStringLiteral("Tahoma") << 12.0;
    QTest::newRow("a font that is not there") << QStringLiteral("No Such Font") << 9.0;
}

void TestReportEngine::linesLeaveRoomForAccents()
{
    QFETCH(QString, family);
    QFETCH(double, size);
    Recorder r;
    r.engine.setFont(family, size);
    // em is the font size in inches: for example, 8 / 72 is about 0.111. The row with a missing
    // family must still meet the bounds through whatever font replaces it.
    const double em = size / 72;
    QVERIFY(r.engine.lineHeight() >= ReportEngine::MinimumLineSpacing * em - Eps);
    QVERIFY(r.engine.ascent() + r.engine.descent() <= r.engine.lineHeight() + Eps);
    // An accented capital stays within its own line.
    const QFontMetricsF metrics(ReportQFont(r.engine.font()));
    // The bounding rectangle's top is negative above the baseline, so it is negated and converted
    // from report units to inches. The accent may overshoot the ascent by at most 1% of an em.
    const double accentTop = -metrics.boundingRect(QChar(0x0150)).top() / ReportUnitsPerInch; // Ő
    QVERIFY2(accentTop <= r.engine.ascent() + 0.01 * em, qPrintable(QString::number(accentTop / em)));
}

void TestReportEngine::newLineAdvancesByTheTallerFont()
{
    Recorder r;
    const double small = r.engine.lineHeight();
    double top = r.engine.lineTop();
    r.engine.newLine();
    QVERIFY(std::abs(r.engine.lineTop() - top - small) < Eps);

    r.engine.setFontSize(16);
    const double big = r.engine.lineHeight();
    QVERIFY(big > 1.8 * small);
    r.engine.printLeft(QStringLiteral("TITLE"), 1.0);
    r.engine.setFontSize(8);
    top = r.engine.lineTop();
    // The line height depends on the tallest font printed on the line, not on the font set when
    // newLine is called.
    r.engine.newLine(); // leaves a line with 16 pt text
    QVERIFY(std::abs(r.engine.lineTop() - top - big) < Eps);
    top = r.engine.lineTop();
    r.engine.newLines(2);
    // newLines(2) at 8 pt advances by exactly two small line heights.
    QVERIFY(std::abs(r.engine.lineTop() - top - 2 * small) < Eps);
}

void TestReportEngine::gotoXYSetsTheBaseline()
{
    Recorder r;
    r.engine.gotoXY(0.4, 10.5);
    QVERIFY(std::abs(r.engine.yPos() - 10.5) < Eps);
    // The y given to gotoXY is a baseline, so the line's top lies one ascent above it.
    QVERIFY(std::abs(r.engine.lineTop() - (10.5 - r.engine.ascent())) < Eps);
    r.engine.printLeft(QStringLiteral("x"), r.engine.xPos());
    QVERIFY(std::abs(r.canvas.items().first().baseline - 10.5) < Eps);
    QVERIFY(std::abs(r.canvas.items().first().left() - 0.4) < Eps);
}

void TestReportEngine::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("minimumLines");
    QTest::newRow("fits") << QStringLiteral("Thank you") << 3.0 << 1;
    QTest::newRow("words") << QStringLiteral("Thank you for your purchase, come again soon and bring friends") << 1.0 << 3;
    QTest::newRow("hard breaks and an empty paragraph")
        << QStringLiteral("first\r\n\r\nthird\nfourth") << 5.0 << 4;
    QTest::newRow("a word wider than the line")
        << QStringLiteral("Supercalifragilisticexpialidocious-and-then-some") << 0.5 << 4;
    // Empty text still yields one line.
    QTest::newRow("empty") << QString() << 2.0 << 1;
}

void TestReportEngine::wrapping()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, minimumLines);
    Recorder r;
    const QStringList lines = r.engine.wrapText(text, width);
    QVERIFY2(lines.size() >= minimumLines, qPrintable(lines.join(u'|')));
    // Every line must fit the width. This includes the pieces of a word too wide to fit whole,
    // which must be split rather than run past the edge.
    for (const QString &line : lines)
        QVERIFY2(r.engine.textWidth(line) <= width + Eps, qPrintable(line));
    // Nothing is lost or repeated: the lines hold the text's characters
    // apart from blanks and line breaks.
    const auto visible = [](QString s) {
        s.remove(u' ');
        s.remove(u'\r');
        s.remove(u'\n');
        return s;
    };
    // Only blanks and line breaks may be dropped or added at breaks. Each visible character must
    // appear once, in order.
    QCOMPARE(visible(lines.join(QString())), visible(text));
}

void TestReportEngine::memoBreaksAcrossPages()
{
    Recorder r;
    // The section runs from 1.0 to 2.0, and the first page starts lower, at 1.5, so the first page
    // holds fewer lines.
    r.engine.setSectionTop(1.0);
    r.engine.setSectionBottom(2.0);
    r.engine.setLineTop(1.5);
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    QString rest = words.join(u' ');
    int pages = 1;
    // printMemo returns the text it could not fit. The loop starts a new page until nothing is
    // left. The 50-page limit stops a runaway loop.
    while (!(rest = r.engine.printMemo(rest, 0.4, 3.0, r.engine.sectionBottom())).isEmpty()) {
        r.engine.newPage();
        ++pages;
        QVERIFY(pages < 50);
    }
    QVERIFY(pages >= 3);
    QStringList printed;
    for (const ReportItem &item : r.canvas.items()) {
        QVERIFY(item.right() <= 3.0 + Eps);
        // A small tolerance lets a line's bottom extend slightly past the section bottom.
        QVERIFY(item.rect.bottom() <= 2.0 + 0.1);
        QVERIFY(item.rect.top() >= (item.page == 1 ? 1.5 : 1.0) - Eps);
        printed += item.text.split(u' ');
    }
    // Splitting every printed line at blanks must give back all 200 words in order, none lost or
    // repeated.
    QCOMPARE(printed, words);
    QCOMPARE(r.canvas.pageCount(), pages);
    // The current line is below the last printed line.
    QVERIFY(r.engine.lineTop() >= r.canvas.items().last().rect.bottom() - 0.05);
}

void TestReportEngine::memoPrintsOneLineOnAPageTooShort()
{
    Recorder r;
    r.engine.setSectionTop(1.0);
    r.engine.setSectionBottom(1.01);
    r.engine.setLineTop(1.0);
    // The 0.01-inch section is shorter than any line. At a page's first line, one line is printed
    // anyway so paging makes progress, and the rest comes back without its line break.
    const QString rest = r.engine.printMemo(QStringLiteral("one\ntwo"), 0.4, 3.0, r.engine.sectionBottom());
    QCOMPARE(r.canvas.texts(), QStringList{QStringLiteral("one")});
    QCOMPARE(rest, QStringLiteral("two"));
    // Not at a page's first line: nothing that does not fit.
    QCOMPARE(r.engine.printMemo(rest, 0.4, 3.0, r.engine.sectionBottom()), QStringLiteral("two"));
}

void TestReportEngine::fitToBox_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QRectF>("expected");
    const QRectF box(0.4, 0.6, 1.2, 1.2);
    // The box is 1.2 by 1.2 inches at (0.4, 0.6). An 800 by 200 image has a ratio of 4, so it
    // becomes 1.2 by 0.3. The tall image becomes 0.3 by 1.2. The fitted rectangle keeps the box's
    // top-left corner.
    QTest::newRow("wide") << QSizeF(800, 200) << QRectF(0.4, 0.6, 1.2, 0.3);
    QTest::newRow("tall") << QSizeF(100, 400) << QRectF(0.4, 0.6, 0.3, 1.2);
    // Small images are scaled up to fill the box, not kept at their pixel size.
    QTest::newRow("small square grows") << QSizeF(16, 16) << QRectF(0.4, 0.6, 1.2, 1.2);
    // A zero width gives a null rectangle instead of dividing by zero.
    QTest::newRow("empty") << QSizeF(0, 50) << QRectF();
}

void TestReportEngine::fitToBox()
{
    QFETCH(QSizeF, image);
    QFETCH(QRectF, expected);
    const QRectF fitted = ReportEngine::fitToBox(image, QRectF(0.4, 0.6, 1.2, 1.2));
    QVERIFY(std::abs(fitted.x() - expected.x()) < Eps && std::abs(fitted.y() - expected.y()) < Eps);
    QVERIFY(std::abs(fitted.width() - expected.width()) < Eps);
    QVERIFY(std::abs(fitted.height() - expected.height()) < Eps);
}

void TestReportEngine::bitmapsAndLinesAreRecorded()
{
    Recorder r;
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    // A 300 by 100 image in a 3-inch box becomes 3 by 1 inches. The null image in the next call
    // must not be recorded.
    r.engine.printBitmapRect(ReportEngine::fitToBox(image.size(), QRectF(1, 1, 3, 3)), image);
    r.engine.printBitmapRect(QRectF(1, 1, 1, 1), QImage());
    r.engine.drawLine(0.4, 0.52, 8.0, 0.52);
    const QList<ReportItem> images = r.canvas.itemsOfKind(ReportItem::Kind::Image);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().imageSize, QSize(300, 100));
    QVERIFY(std::abs(images.first().rect.height() - 1.0) < Eps);
    const QList<ReportItem> lines = r.canvas.itemsOfKind(ReportItem::Kind::Line);
    QCOMPARE(lines.size(), 1);
    // A line is recorded as the rectangle spanned by its two end points.
    QCOMPARE(lines.first().rect, QRectF(QPointF(0.4, 0.52), QPointF(8.0, 0.52)));
}

void TestReportEngine::pagesAreNumberedAndAnnounced()
{
    Recorder r;
    QList<int> announced;
    // The handler fires for pages started by newPage, so page 1 is never announced.
    r.engine.setPageStartedHandler([&](int page) { announced.append(page); });
    r.engine.setSectionTop(0.7);
    r.engine.setTab(1.0, ReportJustify::Left, 1.0);
    QCOMPARE(r.engine.pageNumber(), 1);
    r.engine.printTab(QStringLiteral("one"));
    r.engine.newLines(5);
    r.engine.newPage();
    // A new page resets the current line to the section top.
    QVERIFY(std::abs(r.engine.lineTop() - 0.7) < Eps);
    r.engine.printTab(QStringLiteral("two")); // tab stops survive the page
    r.engine.newPage();
    QCOMPARE(r.engine.pageNumber(), 3);
    QCOMPARE(announced, (QList<int>{2, 3}));
    QCOMPARE(r.canvas.texts(1), QStringList{QStringLiteral("one")});
    QCOMPARE(r.canvas.texts(2), QStringList{QStringLiteral("two")});
    QCOMPARE(r.canvas.pageCount(), 3);
    // These are the default page dimensions of the recording canvas: 8.5 by 11 inches.
    QVERIFY(std::abs(r.engine.pageWidth() - 8.5) < Eps && std::abs(r.engine.pageHeight() - 11.0) < Eps);
}

void TestReportEngine::runReportCountsAndCancels()
{
    const ReportFunction fivePages = [](ReportEngine &engine) {
        engine.setFont(QStringLiteral("Tahoma"), 10);
        for (int page = 1; page <= 5; ++page) {
            if (page > 1)
                engine.newPage();
            engine.printLeft(QStringLiteral("Page %1").arg(page), 1.0);
        }
    };
    // CountReportPages runs the function against a page of the given size and returns how many
    // pages it produced.
    QCOMPARE(CountReportPages(fivePages, QSizeF(8.5, 11)), 5);

    QTemporaryDir folder;
    QPdfWriter writer(folder.filePath(QStringLiteral("cancelled.pdf")));
    QList<int> seen;
    // The callback gets each finished page number, and returning false stops the run. The run
    // stops at page 3, so Cancelled reports three pages.
    const ReportRunResult cancelled = RunReport(writer, fivePages, [&](int page) {
        seen.append(page);
        return page < 3;
    });
    QCOMPARE(cancelled.status, ReportRunResult::Status::Cancelled);
    QCOMPARE(cancelled.pages, 3);
    QCOMPARE(seen, (QList<int>{1, 2, 3}));

    QPdfWriter whole(folder.filePath(QStringLiteral("whole.pdf")));
    const ReportRunResult finished = RunReport(whole, fivePages);
    QVERIFY(finished.finished());
    QCOMPARE(finished.pages, 5);
}

void TestReportEngine::runReportOnAnUnwritableFileFails()
{
    QPdfWriter writer(kalvora::test::isolatedHome() + QStringLiteral("/no such folder/report.pdf"));
    bool ran = false;
    // QTest::ignoreMessage also requires this warning to appear, so the test confirms that
    // painting on the writer actually failed.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const ReportRunResult result = RunReport(writer, [&](ReportEngine &) { ran = true; });
    QCOMPARE(result.status, ReportRunResult::Status::DeviceFailed);
    // When the device cannot be opened, the report function is never called.
    QVERIFY(!ran);
}

KALVORA_TEST_GUI_MAIN(TestReportEngine)
#include "tst_ReportEngine.moc"
