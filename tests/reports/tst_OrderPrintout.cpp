/*
 * Prints orders through a recording canvas and checks what lands on the paper: the cells of each
 * table row, the VAT summary and totals, the amount in words, copies and page breaks, address
 * order, the customer block, locale formatting, logos and overall layout bounds. Each test builds
 * an OrderPrintoutData from SmallOrder or ManyLines, prints it with PrintAll, and then reads the
 * recorded items back by text, page and baseline. Helpers in the anonymous namespace derive
 * variants of the data, such as Hungarian texts, another language code or a single priced line.
 * Data-driven slots pair a data row with the expected printed strings. Geometry is in inches, with
 * the rules running from 0.4 to 8.0.
 */
#include "PrintoutFixture.h"
#include "TestEnvironment.h"

#include "reports/OrderPrintout.h"
#include "reports/ReportEngine.h"

#include <QGuiApplication>
#include <QtTest>

#include <cmath>

using namespace reportstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tolerance for comparing recorded positions with the rule edges, so that rounding in the layout
// does not fail a bound such as right <= 8.0.
constexpr double Eps = 1e-6;

// Prints every copy of data onto a fresh canvas and returns that canvas. The printout and the
// engine are locals, so only the recorded items outlive the call. The default page size is letter,
// in inches.
RecordingReportCanvas PrintAll(const OrderPrintoutData &data, QSizeF pageSize = QSizeF(8.5, 11))
{
    const OrderPrintout printout(data);
    RecordingReportCanvas canvas(pageSize);
    ReportEngine engine(canvas);
    printout.printAllCopies(engine);
    return canvas;
}

// The texts printed on the line of `text`, left to right.
QStringList LineOf(const RecordingReportCanvas &canvas, const QString &text)
{
    // findText returns the first match, which with two copies is the one in the first copy. A
    // missing text yields an empty list, so the QCOMPARE reports the difference instead of
    // dereferencing null.
    const ReportItem *item = canvas.findText(text);
    if (!item)
        return {};
    return canvas.lineTexts(item->page, item->baseline);
}

// The texts printed on the line after the line of `text`.
QStringList LineAfter(const RecordingReportCanvas &canvas, const QString &text, double lineHeight)
{
    const ReportItem *item = canvas.findText(text);
    if (!item)
        return {};
    // Assumes the next row sits exactly one line height lower, so lineHeight must be the height of
    // the font the table rows use. LineHeight8 measures that height for Tahoma 8.
    return canvas.lineTexts(item->page, item->baseline + lineHeight);
}

// Turns literal UTF-8 strings into a QStringList, so expected rows can be written as brace lists
// inside QCOMPARE.
QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Measures the line height on a throwaway canvas instead of hard-coding it, so the second-row
// lookup follows whatever the engine computes from the registered fonts.
double LineHeight8()
{
    RecordingReportCanvas canvas;
    ReportEngine engine(canvas);
    engine.setFont(QStringLiteral("Tahoma"), 8);
    return engine.lineHeight();
}

// Switches to the shipped Hungarian language file and a forint currency. As the expected sentences
// show, only the code before the first blank, "HUF", is printed.
OrderPrintoutData Hungarian(OrderPrintoutData data)
{
    data.language = ShippedLanguage(QStringLiteral("Hungarian"));
    data.currency = QStringLiteral("HUF Hungary, Forint");
    return data;
}

// Keeps every text of the current language but replaces its language code. This separates
// behaviour that depends on the code (address order, amount in words) from the texts themselves.
// It needs an entry at LanguageCodeLine in lines().
OrderPrintoutData WithCode(OrderPrintoutData data, const QString &code)
{
    QStringList lines = data.language.lines();
    lines[LanguageCodeLine] = code;
    data.language = PrintingLanguage::fromLines(lines);
    return data;
}

// Replaces all lines with one line of quantity 1, VAT rate 0 and no discount at the given unit
// price, and sets the order quantity to 1. The gross total therefore equals price: 12341000
// ten-thousandths gives 1234.10. The default argument builds a fresh SmallOrder on each call.
OrderPrintoutData OneLineOf(Money price, OrderPrintoutData data = SmallOrder())
{
    data.order.Quantity = 1;
    data.lines = {{QStringLiteral("Print"), QStringLiteral("2"), QStringLiteral("pcs"), 1, price, 0, 0.0, QString()}};
    return data;
}

} // namespace

// Lets OrderPrintoutData be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(OrderPrintoutData)

class TestOrderPrintout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void linesPrintTheirPricedCells();
    // Each *_data slot fills the table that its namesake then runs once per row.
    void totalsAndVATSummaryAddUp_data();
    void totalsAndVATSummaryAddUp();
    void amountInWords_data();
    void amountInWords();
    void copiesAreConsecutivePageSets();
    void stornoPrintsTheCancellation();
    void addressOrderFollowsTheLanguage_data();
    void addressOrderFollowsTheLanguage();
    void customerBlock();
    void numbersAndDatesFollowTheUserLocale();
    void longOrderBreaksPagesWithItsHeadings();
    void noteWrapsAtTheRulesAndContinuesOnNewPages();
    void logo_data();
    void logo();
    void shortLanguageFileStillPrints();
    void layoutStaysReadable_data();
    void layoutStaysReadable();
};

void TestOrderPrintout::initTestCase()
{
    // Registers fonts before any printing, since line heights, wrapping and every position checked
    // below depend on font metrics.
    RegisterReportFonts();
}

void TestOrderPrintout::linesPrintTheirPricedCells()
{
    const RecordingReportCanvas canvas = PrintAll(SmallOrder());
    const double lineHeight = LineHeight8();
    // Worked first row: 3 x 14.49 = 43.47 net. 27% of 14.49 is 3.9123 per unit, 11.7369 in all,
    // for a gross of 55.2069. The discount row applies 10% off to each cell: 13.041, 39.123,
    // 3.52107, 10.56321, 49.68621.
    QCOMPARE(LineOf(canvas, QStringLiteral("Portrait session")),
             (Texts({"1", "Portrait session", "3 pcs", "14.49", "43.47", "27%", "3.9123", "11.7369", "55.2069"})));
    // Its item has a code and the line a discount: the second row.
    QCOMPARE(LineAfter(canvas, QStringLiteral("Portrait session"), lineHeight),
             (Texts({"PS-01", "Discount: 10%", "13.041", "39.123", "3.52107", "10.56321", "49.68621"})));
    // Album, 1 x 20 at 5%: VAT of 1 per unit and in all, gross 21.
    QCOMPARE(LineOf(canvas, QStringLiteral("Album")),
             (Texts({"2", "Album", "1 pcs", "20", "20", "5%", "1", "1", "21"})));
    // No code and no discount: no second row.
    QCOMPARE(canvas.textsContaining(QStringLiteral("Discount:")).size(), 2); // once per copy

    // The column headings in printed order, bold, above the first line.
    const QStringList headings = LineOf(canvas, QStringLiteral("Description"));
    // The headings are found through "Description" and compared as a whole line, which also checks
    // their left-to-right order.
    QCOMPARE(headings, (Texts({"No.", "Description", "Quantity", "Unit price", "Net amount", "VAT %", "VAT/unit",
                                    "VAT", "Gross amount"})));
    QVERIFY(canvas.findText(QStringLiteral("Description"))->font.bold);
    QVERIFY(canvas.findText(QStringLiteral("Description"))->baseline
            < canvas.findText(QStringLiteral("Portrait session"))->baseline);
}

void TestOrderPrintout::totalsAndVATSummaryAddUp_data()
{
    // The small order, per line, in ten-thousandths of its discounted cells:
    //   Portrait session 3 x 14.49 at 27 %, 10 % off: net 391230, VAT 105632.1 -> 105632,
    //                                                 gross 496862.1 -> 496862;
    //   Album 1 x 20 at 5 %: net 200000, VAT 10000, gross 210000.
    // The totals and the summary are these sums times the order quantity.
    QTest::addColumn<OrderPrintoutData>("data");
    QTest::addColumn<QList<QStringList>>("summary"); // the VAT summary's rows: rate, base, VAT
    QTest::addColumn<QStringList>("totals"); // net, VAT and gross as printed

    // Quantity 2: net 2 x 591230, VAT 2 x 115632, gross 2 x 706862.
    const QList<QStringList> small{{u"27 %"_s, u"78.246"_s, u"21.1264"_s}, {u"5 %"_s, u"40"_s, u"2"_s}};
    // Totals carry the currency after the amount; the summary cells do not.
    const QStringList smallTotals{u"118.246 USD"_s, u"23.1264 USD"_s, u"141.3724 USD"_s};
    QTest::newRow("small order") << SmallOrder() << small << smallTotals;

    // Frame 2 x 12.50 at 12 %, a rate the settings lack: net 250000, VAT 30000, gross 280000.
    OrderPrintoutData missingRate = SmallOrder();
    missingRate.lines.append({u"Frame"_s, u"3"_s, u"pcs"_s, 2, Money::fromTenThousandths(125000), 12, 0.0, QString()});
    QTest::newRow("a line's rate that the settings lack")
        << missingRate << (small + QList<QStringList>{{u"12 %"_s, u"50"_s, u"6"_s}})
        << QStringList{u"168.246 USD"_s, u"29.1264 USD"_s, u"197.3724 USD"_s};

    // A settings list whose only entry is not a number. The summary still lists the rates the
    // lines use, and the totals stay unchanged.
    OrderPrintoutData noSettings = SmallOrder();
    noSettings.vatRates = {u"abc"_s};
    QTest::newRow("no usable rates in the settings") << noSettings << small << smallTotals;

    // Quantity 3, signed minus: net 3 x 591230, VAT 3 x 115632, gross 3 x 706862.
    OrderPrintoutData storno = SmallOrder();
    storno.PrintingInvoiceIsStorno = true;
    storno.order.Quantity = 3;
    QTest::newRow("cancellation of quantity 3")
        << storno
        << QList<QStringList>{{u"27 %"_s, u"-117.369"_s, u"-31.6896"_s}, {u"5 %"_s, u"-60"_s, u"-3"_s}}
        << QStringList{u"-177.369 USD"_s, u"-34.6896 USD"_s, u"-212.0586 USD"_s};

    // With no lines the summary has no rows, and all three totals print as zero.
    OrderPrintoutData noLines = SmallOrder();
    noLines.lines.clear();
    QTest::newRow("no lines") << noLines << QList<QStringList>{} << QStringList{u"0 USD"_s, u"0 USD"_s, u"0 USD"_s};
}

void TestOrderPrintout::totalsAndVATSummaryAddUp()
{
    QFETCH(OrderPrintoutData, data);
    QFETCH(QList<QStringList>, summary);
    QFETCH(QStringList, totals);
    const RecordingReportCanvas canvas = PrintAll(data);
    QList<QStringList> rows;
    // The table's own VAT cells print as "27%" with no blank, so searching for " %" skips them.
    // The "VAT %" heading is excluded by its text. left < 0.5 keeps only items that start at the
    // 0.4 margin, and page 1 keeps the second copy's summary out.
    for (const ReportItem &item : canvas.textsContaining(u" %"_s)) {
        if (item.page == 1 && item.left() < 0.5 && item.text != u"VAT %"_s)
            rows.append(canvas.lineTexts(item.page, item.baseline));
    }
    QCOMPARE(rows, summary);
    // value(1) is the figure to the right of the label. QList::value returns an empty string when
    // the line is shorter, so a missing figure fails the comparison rather than asserting.
    QCOMPARE(LineOf(canvas, u"Net total:"_s).value(1), totals.at(0));
    QCOMPARE(LineOf(canvas, u"VAT total:"_s).value(1), totals.at(1));
    QCOMPARE(LineOf(canvas, u"Gross total:"_s).value(1), totals.at(2));
}

void TestOrderPrintout::amountInWords_data()
{
    QTest::addColumn<OrderPrintoutData>("data");
    QTest::addColumn<QString>("sentence");
    // The small order: 2 x (39.123 + 20) net and 2 x (49.6862 + 21) gross.
    QTest::newRow("English, dollars")
        << SmallOrder() << QStringLiteral("Amount in words: one hundred and forty one dollars and thirty seven cents.");
    // For a currency other than dollars, the code leads and the decimals of 141.3724 are read
    // digit by digit.
    OrderPrintoutData euro = SmallOrder();
    euro.currency = QStringLiteral("EUR Europe, Euro");
    QTest::newRow("English, another currency")
        << euro << QStringLiteral("Amount in words: EUR one hundred and forty one decimal three seven two four");
    // 1234.10: the whole part is in words and the hundredths print as 10/100.
    QTest::newRow("Hungarian with hundredths")
        << Hungarian(OneLineOf(Money::fromTenThousandths(12341000)))
        << QStringLiteral("Azaz: egyezer kettőszázharmincnégy 10/100 HUF");
    // A whole amount drops the fraction.
    QTest::newRow("Hungarian, whole amount")
        << Hungarian(OneLineOf(Money::fromTenThousandths(12340000)))
        << QStringLiteral("Azaz: egyezer kettőszázharmincnégy HUF");
    OrderPrintoutData hungarianStorno = Hungarian(SmallOrder());
    hungarianStorno.PrintingInvoiceIsStorno = true;
    // The cancellation negates the gross to -141.3724, which reads as "mínusz" with 37/100.
    QTest::newRow("Hungarian cancellation")
        << hungarianStorno << QStringLiteral("Azaz: mínusz egyszáznegyvenegy 37/100 HUF");
    // 10000000000000 ten-thousandths is 1,000,000,000. At this size the sentence is empty,
    // although the figures still print.
    QTest::newRow("Hungarian, one milliárd: no words")
        << Hungarian(OneLineOf(Money::fromTenThousandths(Q_INT64_C(10000000000000)))) << QString();
    // English texts under another language code get no sentence.
    QTest::newRow("another language code: no words") << WithCode(SmallOrder(), QStringLiteral("DEU")) << QString();
}

void TestOrderPrintout::amountInWords()
{
    QFETCH(OrderPrintoutData, data);
    QFETCH(QString, sentence);
    const OrderPrintout printout(data);
    // figures() yields the sentence without printing. The printed check finds it by the part of
    // the format line before its first '%', so an empty sentence must leave no such text anywhere.
    QCOMPARE(printout.figures().grossInWords, sentence);
    const RecordingReportCanvas canvas = PrintAll(data);
    const QString prefix = data.language.text(AmountInWordsFormatLine).section(u'%', 0, 0);
    const QList<ReportItem> printed = canvas.textsContaining(prefix);
    if (sentence.isEmpty()) {
        QVERIFY(printed.isEmpty());
    } else {
        // One sentence per copy: two for the small order.
        QCOMPARE(printed.size(), data.copies);
        QCOMPARE(printed.first().text, sentence);
        QVERIFY(printed.first().font.bold);
    }
    // The figures are printed in any case.
    QVERIFY(!canvas.textsContaining(data.language.text(GrossTotalLabelLine)).isEmpty());
}

void TestOrderPrintout::copiesAreConsecutivePageSets()
{
    const OrderPrintoutData data = SmallOrder();
    const RecordingReportCanvas canvas = PrintAll(data);
    // Two copies of a one-page order make two pages, and the page number restarts at 1 in each
    // copy, as the headers show.
    QCOMPARE(canvas.pageCount(), 2);
    const QString invoice = QStringLiteral("Invoice number: INV-17");
    const QString date = QStringLiteral("Invoice date: 3/6/2024 9:15:30 AM");
    QVERIFY(canvas.texts(1).contains(QStringLiteral("Page: 1 - Original, copy 1 of 2")));
    QVERIFY(canvas.texts(2).contains(QStringLiteral("Page: 1 - Copy 2 of 2")));
    for (int page = 1; page <= 2; ++page) {
        QVERIFY(canvas.texts(page).contains(invoice));
        QVERIFY(canvas.texts(page).contains(date));
        QCOMPARE(canvas.texts(page).count(QStringLiteral("Portrait session")), 1);
    }
    // The pages of both copies are laid out alike.
    QCOMPARE(canvas.findText(QStringLiteral("Gross total:"))->baseline,
             canvas.findText(QStringLiteral("Gross total:"), 1)->baseline);

    // One copy on its own, as a caller that runs the engine once per copy.
    const OrderPrintout printout(data);
    // printCopy prints one copy on its own: one page, still labelled with its copy number and the
    // total.
    RecordingReportCanvas second;
    ReportEngine engine(second);
    printout.printCopy(engine, 2);
    QCOMPARE(second.pageCount(), 1);
    QVERIFY(second.texts().contains(QStringLiteral("Page: 1 - Copy 2 of 2")));

    OrderPrintoutData copies = data;
    copies.copies = 0;
    // copies() clamps the count: 0 becomes 1 and 250 becomes 100.
    QCOMPARE(OrderPrintout(copies).copies(), 1);
    copies.copies = 250;
    QCOMPARE(OrderPrintout(copies).copies(), 100);
    copies.copies = 3;
    // allCopiesReport paginates all copies as well: three one-page copies give three pages.
    QCOMPARE(CountReportPages(OrderPrintout(copies).allCopiesReport(), QSizeF(8.5, 11)), 3);
}

void TestOrderPrintout::stornoPrintsTheCancellation()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    data.PrintingInvoiceIsStorno = true;
    data.PrintingInvoiceNumber = 18;
    data.PrintingStornoInvoiceNumber = 17;
    const RecordingReportCanvas canvas = PrintAll(data);
    const QStringList texts = canvas.texts();
    // The cancellation prints its own number and the cancelled one, and it negates quantities:
    // order quantity 2 prints as -2 and line quantity 3 as -3 pcs.
    QVERIFY(texts.contains(QStringLiteral("CANCELLATION INVOICE (STORNO)")));
    // The plain title must not appear as a text of its own.
    QVERIFY(!texts.contains(QStringLiteral("INVOICE")));
    QVERIFY(texts.contains(QStringLiteral("Invoice number: INV-18")));
    QVERIFY(texts.contains(QStringLiteral("Cancelled invoice number: INV-17")));
    QVERIFY(texts.contains(QStringLiteral("Order quantity: -2")));
    QCOMPARE(LineOf(canvas, QStringLiteral("Portrait session")),
             (Texts({"1", "Portrait session", "-3 pcs", "14.49", "-43.47", "27%", "-3.9123", "-11.7369",
                          "-55.2069"})));
    // The 27% summary row: -2 x 39.123 net and -2 x 10.5632 VAT.
    QCOMPARE(LineOf(canvas, QStringLiteral("27 %")), (Texts({"27 %", "-78.246", "-21.1264"})));
    QCOMPARE(LineOf(canvas, QStringLiteral("Gross total:")).value(1), QStringLiteral("-141.3724 USD"));
    QCOMPARE(canvas.textsContaining(QStringLiteral("Amount in words:")).value(0).text,
             QStringLiteral("Amount in words: minus one hundred and forty one dollars and thirty seven cents."));
}

void TestOrderPrintout::addressOrderFollowsTheLanguage_data()
{
    QTest::addColumn<OrderPrintoutData>("data");
    QTest::addColumn<QString>("studioLine");
    QTest::addColumn<QString>("customerLine");
    // English order: street, city, postal code, state.
    QTest::newRow("English") << SmallOrder() << QStringLiteral("1 Main Street Springfield 62704 IL")
                             << QStringLiteral("12 Elm Street Springfield 62701 IL");
    // Hungarian order: postal code, city, street, then state.
    QTest::newRow("Hungarian") << Hungarian(SmallOrder()) << QStringLiteral("62704 Springfield 1 Main Street IL")
                               << QStringLiteral("62701 Springfield 12 Elm Street IL");
    // An unrecognized language code falls back to the English order.
    QTest::newRow("another code") << WithCode(SmallOrder(), QStringLiteral("DEU"))
                                  << QStringLiteral("1 Main Street Springfield 62704 IL")
                                  << QStringLiteral("12 Elm Street Springfield 62701 IL");
    OrderPrintoutData empty = SmallOrder();
    empty.studio.City.clear();
    empty.studio.PostalCode.clear();
    empty.customer->State.clear();
    // Fields are joined with their blanks even when empty, so a missing city and postal code leave
    // three blanks in a row.
    QTest::newRow("empty fields keep their blanks") << empty << QStringLiteral("1 Main Street   IL")
                                                    << QStringLiteral("12 Elm Street Springfield 62701 ");
    OrderPrintoutData british = SmallOrder();
    british.studio.PostalCode = QStringLiteral("SW1A 1AA");
    british.customer->PostalCode = QStringLiteral("BS1 4RN");
    QTest::newRow("postal codes with letters and blanks")
        << british << QStringLiteral("1 Main Street Springfield SW1A 1AA IL")
        << QStringLiteral("12 Elm Street Springfield BS1 4RN IL");
    OrderPrintoutData german = Hungarian(SmallOrder());
    german.studio.PostalCode = QStringLiteral("01067");
    german.customer->PostalCode = QStringLiteral("01069");
    // Postal codes stay text, so the leading zero survives.
    QTest::newRow("postal codes with a leading zero")
        << german << QStringLiteral("01067 Springfield 1 Main Street IL")
        << QStringLiteral("01069 Springfield 12 Elm Street IL");
}

void TestOrderPrintout::addressOrderFollowsTheLanguage()
{
    QFETCH(OrderPrintoutData, data);
    QFETCH(QString, studioLine);
    QFETCH(QString, customerLine);
    const RecordingReportCanvas canvas = PrintAll(data);
    const ReportItem *studio = canvas.findText(studioLine);
    const ReportItem *customer = canvas.findText(customerLine);
    QVERIFY(studio);
    QVERIFY(customer);
    // The studio's address line prints above the customer's.
    QVERIFY(studio->baseline < customer->baseline);
}

void TestOrderPrintout::customerBlock()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    // The company name and billing address are cleared and a shipping address is set. The empty
    // shipping postal code and state leave two trailing blanks.
    data.customer->CompanyName.clear();
    data.customer->Address.clear();
    data.customer->ShipAddress = QStringLiteral("3 Oak Lane");
    data.customer->ShipCity = QStringLiteral("Shelbyville");
    data.customer->EUVATNumber = QStringLiteral("EU-9");
    RecordingReportCanvas canvas = PrintAll(data);
    QStringList texts = canvas.texts();
    QVERIFY(texts.contains(QStringLiteral("Customer")));
    QVERIFY(texts.contains(QStringLiteral("Customer ID: 7")));
    QVERIFY(canvas.findText(QStringLiteral("Anna Smith"))->font.bold);
    QVERIFY(texts.contains(QStringLiteral("Shipping address: 3 Oak Lane Shelbyville  ")));
    QVERIFY(texts.contains(QStringLiteral("VAT number: US-123")));
    QVERIFY(texts.contains(QStringLiteral("EU VAT number: EU-9")));
    QVERIFY(canvas.textsContaining(QStringLiteral("62701")).isEmpty()); // no billing line
    QVERIFY(!texts.contains(QStringLiteral("Smith & Co.")));

    // Without a customer the whole block disappears, but the order data still prints.
    data.customer.reset();
    canvas = PrintAll(data);
    texts = canvas.texts();
    QVERIFY(!texts.contains(QStringLiteral("Customer")));
    QVERIFY(!texts.contains(QStringLiteral("Anna Smith")));
    QVERIFY(texts.contains(QStringLiteral("Order ID: 42")));
}

void TestOrderPrintout::numbersAndDatesFollowTheUserLocale()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    // German locale: a decimal comma and dotted day-first dates with a 24-hour time. The "27%"
    // rate cell and the "USD" suffix are unchanged.
    data.locale = QLocale(QLocale::German, QLocale::Germany);
    const RecordingReportCanvas canvas = PrintAll(data);
    QCOMPARE(LineOf(canvas, QStringLiteral("Portrait session")),
             (Texts({"1", "Portrait session", "3 pcs", "14,49", "43,47", "27%", "3,9123", "11,7369", "55,2069"})));
    QCOMPARE(LineOf(canvas, QStringLiteral("Gross total:")).value(1), QStringLiteral("141,3724 USD"));
    QVERIFY(canvas.texts().contains(QStringLiteral("Invoice date: 06.03.2024 09:15:30")));
    QVERIFY(canvas.texts().contains(QStringLiteral("Due date: 12.03.2024")));
}

void TestOrderPrintout::longOrderBreaksPagesWithItsHeadings()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    // 120 lines force at least three pages for one copy.
    data.lines = ManyLines(120);
    const RecordingReportCanvas canvas = PrintAll(data);
    const int pages = canvas.pageCount();
    QVERIFY(pages >= 3);

    QStringList descriptions;
    for (const ReportItem &item : canvas.items()) {
        // section keeps only the first two words, "Item N", so each line is counted once whatever
        // follows the number.
        if (item.kind == ReportItem::Kind::Text && item.text.startsWith(QStringLiteral("Item ")))
            descriptions.append(item.text.section(u' ', 0, 1));
    }
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected.append(QStringLiteral("Item %1").arg(i));
    QCOMPARE(descriptions, expected); // each once, in order

    for (int page = 1; page <= pages; ++page) {
        const QStringList texts = canvas.texts(page);
        // Every page repeats the page header with its own number and the invoice number.
        QVERIFY(texts.contains(QStringLiteral("Page: %1 - Original, copy 1 of 1").arg(page)));
        QVERIFY(texts.contains(QStringLiteral("Invoice number: INV-17")));
        QCOMPARE(texts.count(QStringLiteral("Page generated with Kalvora version 1.0.0")), 1);
        // The footer rule is the lowest line; everything else stays above it.
        const ReportItem *footer = nullptr;
        // Any later footer text on the page overrides an earlier one; the count check above allows
        // only one.
        for (const ReportItem &item : canvas.items()) {
            if (item.page == page && item.text.startsWith(QStringLiteral("Page generated")))
                footer = &item;
        }
        QVERIFY(footer);
        // footerRule is the lowest rule top on the page, since y grows downward. The footer text
        // must lie below it, and every text above the footer must end above it.
        double footerRule = 0;
        for (const ReportItem &line : canvas.itemsOfKind(ReportItem::Kind::Line, page))
            footerRule = std::max(footerRule, line.rect.top());
        QVERIFY(footerRule < footer->rect.top());
        for (const ReportItem &item : canvas.itemsOfKind(ReportItem::Kind::Text, page)) {
            if (item.baseline < footer->baseline)
                QVERIFY2(item.rect.bottom() < footerRule, qPrintable(item.text));
        }
    }
    // The table's pages repeat the headings above their first line.
    int tablePages = 0;
    // Pages from 2 on that hold table lines must show the "Gross amount" heading exactly once,
    // before their first line in print order.
    for (int page = 2; page <= pages; ++page) {
        const QStringList texts = canvas.texts(page);
        const qsizetype firstLine = texts.indexOf(QRegularExpression(QStringLiteral("Item .*")));
        if (firstLine < 0)
            continue;
        ++tablePages;
        QCOMPARE(texts.count(QStringLiteral("Gross amount")), 1);
        QVERIFY(texts.indexOf(QStringLiteral("Gross amount")) < firstLine);
    }
    QVERIFY(tablePages >= 2);
    // The totals follow the last line.
    const QList<ReportItem> lastLine = canvas.textsContaining(QStringLiteral("Item 120"));
    QCOMPARE(lastLine.size(), 1);
    const ReportItem *last = &lastLine.first();
    const ReportItem *gross = canvas.findText(QStringLiteral("Gross total:"));
    QVERIFY(last && gross);
    // Totals come later in reading order: on a later page, or lower on the same page.
    QVERIFY(gross->page > last->page || (gross->page == last->page && gross->baseline > last->baseline));
    QVERIFY(canvas.texts(1).contains(QStringLiteral("Brightlight Studio")));
    // The studio header prints on the first page only.
    QVERIFY(!canvas.texts(2).contains(QStringLiteral("Brightlight Studio")));
}

void TestOrderPrintout::noteWrapsAtTheRulesAndContinuesOnNewPages()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    QStringList words;
    // 1500 distinct words make the note cross at least one page break, and they let the word order
    // be checked exactly.
    for (int i = 0; i < 1500; ++i)
        words.append(QStringLiteral("note%1").arg(i));
    data.studio.OrderPrintNote = words.join(u' ');
    const RecordingReportCanvas canvas = PrintAll(data);
    QVERIFY(canvas.pageCount() >= 2);
    QStringList printed;
    QList<ReportItem> lines;
    for (const ReportItem &item : canvas.items()) {
        if (item.kind != ReportItem::Kind::Text || !item.text.startsWith(QStringLiteral("note")))
            continue;
        // 0.4 and 8.0 are the ends of the rules, in inches.
        QVERIFY2(item.right() <= 8.0 + Eps, qPrintable(QString::number(item.right())));
        QVERIFY(item.left() >= 0.4 - Eps);
        lines.append(item);
        printed += item.text.split(u' ');
    }
    // Rejoining the printed lines must give every word once and in order, with nothing lost or
    // split at a line or page break.
    QCOMPARE(printed, words);
    // Every line but the last uses the width up to the rules' end.
    lines.removeLast();
    for (const ReportItem &line : lines)
        QVERIFY2(line.right() > 7.3, qPrintable(QString::number(line.right())));
}

void TestOrderPrintout::logo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QSize>("decoded"); // empty: no logo
    const QByteArray png = PictureBytes(400, 200, "PNG");
    QTest::newRow("PNG") << png << QStringLiteral("image/png") << QSize(400, 200);
    QTest::newRow("JPEG") << PictureBytes(300, 300, "JPEG") << QStringLiteral("image/jpeg") << QSize(300, 300);
    QTest::newRow("bitmap") << PictureBytes(100, 250, "BMP") << QStringLiteral("image/bitmap") << QSize(100, 250);
    // Qt writes no GIF: the smallest one, one white pixel.
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000" "00ffffff21f90401000000002c00000000"
                                               "010001000002024401003b");
    QTest::newRow("GIF") << gif << QStringLiteral("image/gif") << QSize(1, 1);
    // Without a MIME type the format is taken from the bytes.
    QTest::newRow("unknown MIME type, told from the bytes") << png << QString() << QSize(400, 200);
    QTest::newRow("wrong MIME type, told from the bytes") << png << QStringLiteral("image/jpeg") << QSize(400, 200);
    // A 3000 x 1500 picture is scaled down to 770 x 385 pixels, keeping its 2:1 aspect.
    QTest::newRow("large picture made smaller") << PictureBytes(3000, 1500, "PNG") << QStringLiteral("image/png")
                                                << QSize(770, 385);
    // Bytes that do not decode, or a picture cut off after 40 bytes, print no image and leave the
    // no-logo layout.
    QTest::newRow("bytes that are no picture") << QByteArray("not a picture at all") << QStringLiteral("image/png")
                                               << QSize();
    QTest::newRow("a cut-off picture") << png.left(40) << QStringLiteral("image/png") << QSize();
    QTest::newRow("no logo") << QByteArray() << QString() << QSize();
}

void TestOrderPrintout::logo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mimeType);
    QFETCH(QSize, decoded);
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    data.logo = {bytes, mimeType};
    const RecordingReportCanvas canvas = PrintAll(data);
    const QList<ReportItem> images = canvas.itemsOfKind(ReportItem::Kind::Image);
    const ReportItem *name = canvas.findText(QStringLiteral("Brightlight Studio"));
    QVERIFY(name);
    if (decoded.isEmpty()) {
        QVERIFY(images.isEmpty());
        // Without a logo the studio name starts at the 0.4 margin.
        QCOMPARE(name->left(), 0.4);
        return;
    }
    QCOMPARE(images.size(), 1);
    const ReportItem &logo = images.first();
    QCOMPARE(logo.imageSize, decoded);
    // The on-paper aspect ratio matches the decoded picture's to within 0.001.
    QVERIFY(std::abs(logo.rect.width() / logo.rect.height() - double(decoded.width()) / decoded.height()) < 1e-3);
    // The logo sits at the margin, at least 0.6 inch from the top, and ends before 1.75, where the
    // studio name starts. Its longer side exceeds 1.1 inch.
    QCOMPARE(logo.rect.left(), 0.4);
    QVERIFY(logo.rect.top() >= 0.6 - Eps);
    QVERIFY(logo.rect.right() < 1.75);
    QVERIFY(std::max(logo.rect.width(), logo.rect.height()) > 1.1);
    QCOMPARE(name->left(), 1.75);
    // The rule under the header runs below the logo.
    const ReportItem *customer = canvas.findText(QStringLiteral("Customer"));
    QVERIFY(customer->rect.top() > logo.rect.bottom());
}

void TestOrderPrintout::shortLanguageFileStillPrints()
{
    OrderPrintoutData data = SmallOrder();
    data.copies = 1;
    // Keeps only the first 20 lines of the Hungarian file, so isComplete reports false and the
    // remaining texts come from English.
    data.language = PrintingLanguage::fromLines(ShippedLanguage(QStringLiteral("Hungarian")).lines().mid(0, 20));
    QVERIFY(!data.language.isComplete());
    const RecordingReportCanvas canvas = PrintAll(data);
    const QStringList texts = canvas.texts();
    // Texts within the kept lines print in Hungarian; the totals labels print in English.
    QVERIFY(texts.contains(QStringLiteral("SZÁMLA")));
    QVERIFY(texts.contains(QStringLiteral("Vevőazonosító: 7")));
    QVERIFY(texts.contains(QStringLiteral("Gross total:")));
    // Hungarian words in the English sentence that stands in for line 36.
    QVERIFY(texts.contains(QStringLiteral("Amount in words: egyszáznegyvenegy 37/100 USD")));
}

void TestOrderPrintout::layoutStaysReadable_data()
{
    QTest::addColumn<OrderPrintoutData>("data");
    QTest::addColumn<QSizeF>("pageSize");
    const QSizeF letter(8.5, 11);
    const QSizeF a4(8.27, 11.69);
    OrderPrintoutData small = SmallOrder();
    // A portrait logo, 200 x 400, against the landscape ones used elsewhere.
    small.logo = {PictureBytes(200, 400, "PNG"), QStringLiteral("image/png")};
    QTest::newRow("small order with a logo") << small << letter;

    OrderPrintoutData hungarian = Hungarian(SmallOrder());
    hungarian.PrintingInvoiceIsStorno = true;
    hungarian.PrintingStornoInvoiceNumber = 16;
    hungarian.locale = QLocale(QLocale::Hungarian, QLocale::Hungary);
    // Adds an accented shipping address to the Hungarian cancellation.
    hungarian.customer->ShipAddress = QStringLiteral("Fő utca 1.");
    QTest::newRow("Hungarian cancellation on A4") << hungarian << a4;

    // 7777777777777 ten-thousandths is 777,777,777.7777, which gives wide figures in every amount
    // column. The long description and item code add to the crowding.
    OrderPrintoutData big = Hungarian(OneLineOf(Money::fromTenThousandths(Q_INT64_C(7777777777777))));
    big.lines.first().description = QStringLiteral("Wedding photography, full day, two photographers, "
                                                    "album of 60 pages and a box of prints");
    big.lines.first().discountPercent = 33.333;
    big.items.append({2, QStringLiteral("WED-FULL-2024")});
    QTest::newRow("large amount and long words") << big << letter;

    OrderPrintoutData many = SmallOrder();
    many.lines = ManyLines(75);
    // A 600-character word has no blank to wrap at, yet it must still stay inside the rules.
    many.studio.OrderPrintNote = QString(600, u'x') + QStringLiteral(" and more words after a long one");
    QTest::newRow("long order and note") << many << a4;
}

void TestOrderPrintout::layoutStaysReadable()
{
    QFETCH(OrderPrintoutData, data);
    QFETCH(QSizeF, pageSize);
    const RecordingReportCanvas canvas = PrintAll(data, pageSize);
    for (int page = 1; page <= canvas.pageCount(); ++page) {
        const QList<ReportItem> texts = canvas.itemsOfKind(ReportItem::Kind::Text, page);
        const QList<ReportItem> images = canvas.itemsOfKind(ReportItem::Kind::Image, page);
        QVERIFY(!texts.isEmpty());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const ReportItem &a = texts.at(i);
            const QString where = QStringLiteral("page %1: \"%2\"").arg(page).arg(a.text);
            // Inside the rules and on the paper.
            QVERIFY2(a.left() >= 0.4 - Eps && a.right() <= 8.0 + Eps, qPrintable(where));
            // Each text box stays at least 0.1 inch below the top of the paper and 0.2 inch above
            // its bottom.
            QVERIFY2(a.rect.top() >= 0.1 && a.rect.bottom() <= pageSize.height() - 0.2, qPrintable(where));
            // No text runs into another one or into the logo: texts side by
            // side keep a gap of at least 0.04 inch. (Lines of text may
            // touch, as their boxes include the accents and descenders.)
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const ReportItem &b = texts.at(j);
                const QRectF overlap = a.rect.adjusted(-0.02, 0.005, 0.02, -0.005)
                                           .intersected(b.rect.adjusted(-0.02, 0.005, 0.02, -0.005));
                QVERIFY2(overlap.isEmpty(), qPrintable(where + QStringLiteral(" and \"") + b.text + u'"'));
            }
            // Images get no allowance: a text box must not touch the image box at all.
            for (const ReportItem &image : images)
                QVERIFY2(!image.rect.intersects(a.rect), qPrintable(where));
        }
    }
}

KALVORA_TEST_GUI_MAIN(TestOrderPrintout)
#include "tst_OrderPrintout.moc"
