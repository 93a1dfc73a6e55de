/*
 * Tests order-line pricing end to end. OrderLineRowTexts turns one OrderLineFields into the
 * localized text of every order-details column, and OrderLineTextsFromRow takes the quantity,
 * price, VAT and discount texts back out of that row. CalculateOrderDetailTotals parses those
 * texts in the same locale, applies the order quantity and returns net and gross Money totals,
 * which FormatOrderTotal prefixes with a currency code. Most expectations come from one worked
 * line, 3 pieces at 14.49 with 27% VAT and 10% discount. Totals are compared in ten-thousandths so
 * that every rounding step is visible.
 */
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "money/OrderLinePricing.h"

#include "TestEnvironment.h"

#include <QLocale>
#include <QObject>
#include <QTest>

// OrderLineTexts must be a registered metatype to serve as a QTest data column and to be read back
// with QFETCH.
Q_DECLARE_METATYPE(OrderLineTexts)

namespace {

// English uses a dot as the decimal separator; the tests below expect both the Hungarian and
// German locales to reject "14.49".
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Hungarian(QLocale::Hungarian, QLocale::Hungary);
const QLocale German(QLocale::German, QLocale::Germany);

// Only quantity, price, VAT and discount vary between lines; the fixed description, type, unit and
// comments texts are checked as they come back in rowHasEveryColumn.
OrderLineFields Line(qint64 quantity, double price, double vat, std::optional<double> discount)
{
    OrderLineFields line;
    line.description = QStringLiteral("Photo 10x15");
    line.type = QStringLiteral("7");
    line.unit = QStringLiteral("pcs");
    line.quantity = quantity;
    line.price = Money::fromDouble(price);
    line.vatPercent = vat;
    line.discountPercent = discount;
    line.comments = QStringLiteral("glossy");
    return line;
}

// The order-lines list as the Orders page holds it, read back for the totals.
QList<OrderLineTexts> ListTexts(const QList<OrderLineFields> &lines, const QLocale &locale)
{
    QList<OrderLineTexts> texts;
    for (const OrderLineFields &line : lines)
        texts.append(OrderLineTextsFromRow(OrderLineRowTexts(line, locale)));
    return texts;
}

// The arguments follow the OrderLineTexts field order: quantity, price, VAT percent, discount
// percent.
OrderLineTexts Texts(const char *quantity, const char *price, const char *vat, const char *discount)
{
    return {QString::fromUtf8(quantity), QString::fromUtf8(price), QString::fromUtf8(vat),
            QString::fromUtf8(discount)};
}

} // namespace

class TestOrderLinePricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExampleRow_data();
    void workedExampleRow();
    void workedExampleTotals_data();
    void workedExampleTotals();
    void zeroDiscountEqualsUndiscountedTwins_data();
    void zeroDiscountEqualsUndiscountedTwins();
    void zeroVATShowsZeroVATColumns();
    void discountOnOneLineReducesOnlyItsShare();
    void orderWithoutLinesShowsZero();
    void orderQuantityMultipliesRoundedTotals();
    void discountedAmountsRoundHalfToEven_data();
    void discountedAmountsRoundHalfToEven();
    void grossTotalRoundsAtEachLine();
    void textThatIsNotANumberStopsTheTotals_data();
    void textThatIsNotANumberStopsTheTotals();
    void nullDiscountCountsAsNoDiscount();
    void currencyCodeIsFirstThreeCharacters_data();
    void currencyCodeIsFirstThreeCharacters();
    void rowHasEveryColumn();
};

// Worked numbers: 3 × 14.49 = 43.47, and 14.49 × 0.27 = 3.9123 VAT per item. With 10% off, 14.49 ×
// 0.9 = 13.041 and 13.041 × 0.27 = 3.52107, so row texts may show more than four decimals.
void TestOrderLinePricing::workedExampleRow_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    const struct {
        int column;
        const char *text;
    } cells[] = {
        {OrderDetailsQuantity, "3"},
        {OrderDetailsPrice, "14.49"},
        {OrderDetailsSubtotal, "43.47"},
        {OrderDetailsVATPercent, "27"},
        {OrderDetailsVATValuePerItem, "3.9123"},
        {OrderDetailsTotalVATValue, "11.7369"},
        {OrderDetailsSubtotalWithVAT, "55.2069"},
        {OrderDetailsDiscountPercent, "10"},
        {OrderDetailsPriceWithDiscount, "13.041"},
        {OrderDetailsVATValuePerItemWithDiscount, "3.52107"},
        {OrderDetailsSubtotalWithDiscount, "39.123"},
        {OrderDetailsTotalVATValueWithDiscount, "10.56321"},
        {OrderDetailsSubtotalWithVATAndDiscount, "49.68621"},
    };
    // The captions are indexed by the same column constants and only give the rows readable names.
    const QStringList captions = OrderDetailsColumnCaptions();
    for (const auto &cell : cells) {
        const QString text = QString::fromUtf8(cell.text);
        QTest::addRow("en %s", qPrintable(captions.at(cell.column))) << English << cell.column << text;
        // The Hungarian expectation simply swaps the decimal point for a comma; no group separator
        // appears because every value is below 1000.
        QTest::addRow("hu %s", qPrintable(captions.at(cell.column)))
            << Hungarian << cell.column << QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
    }
}

void TestOrderLinePricing::workedExampleRow()
{
    QFETCH(QLocale, locale);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QStringList row = OrderLineRowTexts(Line(3, 14.49, 27, 10), locale);
    QCOMPARE(row.at(column), expected);
}

void TestOrderLinePricing::workedExampleTotals_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("gross");
    // Net is 2 × 39.123 = 78.246. Gross is 2 × 49.6862, because the line's 49.68621 is kept in
    // ten-thousandths. Trailing zeros are not shown.
    QTest::newRow("en") << English << QStringLiteral("USD 78.246") << QStringLiteral("USD 99.3724");
    QTest::newRow("hu") << Hungarian << QStringLiteral("USD 78,246") << QStringLiteral("USD 99,3724");
    QTest::newRow("de") << German << QStringLiteral("USD 78,246") << QStringLiteral("USD 99,3724");
}

void TestOrderLinePricing::workedExampleTotals()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, net);
    QFETCH(QString, gross);
    // The totals read the row texts the list shows, in the same locale.
    const auto lines = ListTexts({Line(3, 14.49, 27, 10)}, locale);
    // The order quantity is given here as text, unlike the integer form used in other tests.
    const OrderTotals totals = CalculateOrderDetailTotals(lines, QStringLiteral("2"), locale);
    QCOMPARE(totals.net.tenThousandths(), qint64(782460));
    QCOMPARE(totals.gross.tenThousandths(), qint64(993724));
    // Only the first three characters of this setting appear in the formatted total.
    const QString currency = QStringLiteral("USD America (United States of America), Dollars");
    QCOMPARE(FormatOrderTotal(totals.net, currency, locale), net);
    QCOMPARE(FormatOrderTotal(totals.gross, currency, locale), gross);
}

void TestOrderLinePricing::zeroDiscountEqualsUndiscountedTwins_data()
{
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("vat");
    QTest::newRow("14.49 at 27%") << qint64(3) << 14.49 << 27.0;
    QTest::newRow("0.3333 at 5.5%") << qint64(7) << 0.3333 << 5.5;
    QTest::newRow("1999.99 at 12.5%") << qint64(11) << 1999.99 << 12.5;
}

void TestOrderLinePricing::zeroDiscountEqualsUndiscountedTwins()
{
    QFETCH(qint64, quantity);
    QFETCH(double, price);
    QFETCH(double, vat);
    // With a 0% discount, every discounted column must match its undiscounted twin as text, even
    // for prices with long fractions.
    const QStringList row = OrderLineRowTexts(Line(quantity, price, vat, 0.0), English);
    QCOMPARE(row.at(OrderDetailsPriceWithDiscount), row.at(OrderDetailsPrice));
    QCOMPARE(row.at(OrderDetailsVATValuePerItemWithDiscount), row.at(OrderDetailsVATValuePerItem));
    QCOMPARE(row.at(OrderDetailsSubtotalWithDiscount), row.at(OrderDetailsSubtotal));
    QCOMPARE(row.at(OrderDetailsTotalVATValueWithDiscount), row.at(OrderDetailsTotalVATValue));
    QCOMPARE(row.at(OrderDetailsSubtotalWithVATAndDiscount), row.at(OrderDetailsSubtotalWithVAT));
}

void TestOrderLinePricing::zeroVATShowsZeroVATColumns()
{
    // 4 × 2.35 = 9.4, and 20% off gives 7.52; with 0% VAT, every VAT amount is shown as the bare
    // text "0".
    const QStringList row = OrderLineRowTexts(Line(4, 2.35, 0, 20), English);
    for (int column : {OrderDetailsVATValuePerItem, OrderDetailsTotalVATValue,
                       OrderDetailsVATValuePerItemWithDiscount, OrderDetailsTotalVATValueWithDiscount})
        QCOMPARE(row.at(column), QStringLiteral("0"));
    QCOMPARE(row.at(OrderDetailsSubtotalWithVAT), row.at(OrderDetailsSubtotal));
    QCOMPARE(row.at(OrderDetailsSubtotalWithVATAndDiscount), row.at(OrderDetailsSubtotalWithDiscount));
    QCOMPARE(row.at(OrderDetailsSubtotal), QStringLiteral("9.4"));
    QCOMPARE(row.at(OrderDetailsSubtotalWithDiscount), QStringLiteral("7.52"));
}

void TestOrderLinePricing::discountOnOneLineReducesOnlyItsShare()
{
    const OrderLineFields first = Line(1, 10, 27, 0);
    const OrderLineFields second = Line(2, 5, 5, 0);
    OrderLineFields secondDiscounted = second;
    secondDiscounted.discountPercent = 50;

    // Line one is 10.00 net and 12.70 gross. Line two is 2 × 5 = 10.00 net and 10.50 gross at 5%.
    const OrderTotals full = CalculateOrderDetailTotals(ListTexts({first, second}, Hungarian), 1, Hungarian);
    const OrderTotals reduced =
        CalculateOrderDetailTotals(ListTexts({first, secondDiscounted}, Hungarian), 1, Hungarian);
    QCOMPARE(full.net.tenThousandths(), qint64(100000 + 100000));
    QCOMPARE(full.gross.tenThousandths(), qint64(127000 + 105000));
    // Half of the second line's 10.00 net and 10.50 gross is gone.
    QCOMPARE((full.net - reduced.net).tenThousandths(), qint64(50000));
    QCOMPARE((full.gross - reduced.gross).tenThousandths(), qint64(52500));
}

void TestOrderLinePricing::orderWithoutLinesShowsZero()
{
    // An empty line list is valid and gives zero totals, which format as "HUF 0" with no decimals.
    const OrderTotals totals = CalculateOrderDetailTotals({}, 5, English);
    QVERIFY(totals.net.isZero());
    QVERIFY(totals.gross.isZero());
    QCOMPARE(FormatOrderTotal(totals.gross, QStringLiteral("HUF Magyarország, Forint"), Hungarian),
             QStringLiteral("HUF 0"));
}

void TestOrderLinePricing::orderQuantityMultipliesRoundedTotals()
{
    // The second line adds 0.0007 × 1.27 = 0.000889, that is 8.89 ten-thousandths of gross.
    const auto lines = ListTexts({Line(3, 14.49, 27, 10), Line(1, 0.0007, 27, 0)}, English);
    const OrderTotals once = CalculateOrderDetailTotals(lines, 1, English);
    const OrderTotals thrice = CalculateOrderDetailTotals(lines, 3, English);
    // Gross of one order: 496862.1 rounds to 496862, then + 8.89 rounds to 496871.
    QCOMPARE(once.gross.tenThousandths(), qint64(496871));
    // The triple-order totals are exactly three times the one-order totals, so the order quantity
    // multiplies totals that are already rounded.
    QCOMPARE(thrice.net.tenThousandths(), 3 * once.net.tenThousandths());
    QCOMPARE(thrice.gross.tenThousandths(), qint64(3 * 496871));
}

void TestOrderLinePricing::discountedAmountsRoundHalfToEven_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<qint64>("expected");
    // 0.0005 with 10% off is 0.00045, or 4.5 ten-thousandths, which goes to the even 4. Likewise,
    // 0.0015 gives 13.5, which goes to 14. With 0% VAT, net and gross are equal.
    QTest::newRow("4.5 counts as 4") << QStringLiteral("0.0005") << qint64(4);
    QTest::newRow("13.5 counts as 14") << QStringLiteral("0.0015") << qint64(14);
}

void TestOrderLinePricing::discountedAmountsRoundHalfToEven()
{
    QFETCH(QString, price);
    QFETCH(qint64, expected);
    const OrderLineTexts line{QStringLiteral("1"), price, QStringLiteral("0"), QStringLiteral("10")};
    const OrderTotals totals = CalculateOrderDetailTotals({line}, 1, English);
    QCOMPARE(totals.net.tenThousandths(), expected);
    QCOMPARE(totals.gross.tenThousandths(), expected);
}

void TestOrderLinePricing::grossTotalRoundsAtEachLine()
{
    // Each line: net 3 ten-thousandths, gross 4.5 shown unrounded.
    const OrderLineFields line = Line(1, 0.0003, 50, 0);
    const QStringList row = OrderLineRowTexts(line, English);
    QCOMPARE(row.at(OrderDetailsSubtotalWithVATAndDiscount), QStringLiteral("0.00045"));
    const OrderTotals totals = CalculateOrderDetailTotals(ListTexts({line, line}, English), 1, English);
    // 0 + 4.5 -> 4, 4 + 4.5 -> 8: one less than the sum of the shown 0.00045s.
    QCOMPARE(totals.gross.tenThousandths(), qint64(8));
    // Net needs no rounding: 3 ten-thousandths per line, twice.
    QCOMPARE(totals.net.tenThousandths(), qint64(6));
}

void TestOrderLinePricing::textThatIsNotANumberStopsTheTotals_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<OrderLineTexts>("line");
    QTest::addColumn<QString>("orderQuantity");
    QTest::addColumn<QString>("message");
    // Each message quotes the offending text exactly as given, including an empty one.
    QTest::newRow("letters as price") << English << Texts("1", "abc", "27", "0") << QStringLiteral("1")
                                      << QStringLiteral("'abc' is not a valid floating point value");
    QTest::newRow("empty quantity") << English << Texts("", "1", "27", "0") << QStringLiteral("1")
                                    << QStringLiteral("'' is not a valid floating point value");
    QTest::newRow("dot in a comma locale") << Hungarian << Texts("1", "14.49", "27", "0") << QStringLiteral("1")
                                           << QStringLiteral("'14.49' is not a valid floating point value");
    // Even though German groups thousands with a dot, "14.49" is rejected rather than read as
    // 1449.
    QTest::newRow("dot is no group separator in German")
        << German << Texts("1", "14.49", "27", "0") << QStringLiteral("1")
        << QStringLiteral("'14.49' is not a valid floating point value");
    QTest::newRow("discount text") << English << Texts("1", "1", "27", "ten") << QStringLiteral("1")
                                   << QStringLiteral("'ten' is not a valid floating point value");
    // The order quantity is parsed as an integer, so "2.5" fails with the integer wording of the
    // message.
    QTest::newRow("fractional order quantity") << English << Texts("1", "1", "27", "0") << QStringLiteral("2.5")
                                               << QStringLiteral("'2.5' is not a valid integer value");
}

void TestOrderLinePricing::textThatIsNotANumberStopsTheTotals()
{
    QFETCH(QLocale, locale);
    QFETCH(OrderLineTexts, line);
    QFETCH(QString, orderQuantity);
    QFETCH(QString, message);
    // A valid line comes first, so the error must come from parsing the second line. Only
    // MoneyConversionError is caught; a normal return falls through to QFAIL.
    const OrderLineTexts good{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
    try {
        CalculateOrderDetailTotals({good, line}, orderQuantity, locale);
    } catch (const MoneyConversionError &error) {
        QCOMPARE(error.message(), message);
        return;
    }
    QFAIL("no conversion error");
}

void TestOrderLinePricing::nullDiscountCountsAsNoDiscount()
{
    // With no discount, the discount column is empty text, and the totals are the undiscounted
    // 43.47 net and 55.2069 gross.
    const OrderLineFields line = Line(3, 14.49, 27, std::nullopt);
    const QStringList row = OrderLineRowTexts(line, English);
    QCOMPARE(row.at(OrderDetailsDiscountPercent), QString());
    QCOMPARE(row.at(OrderDetailsSubtotalWithVATAndDiscount), row.at(OrderDetailsSubtotalWithVAT));
    const OrderTotals totals = CalculateOrderDetailTotals(ListTexts({line}, English), 1, English);
    QCOMPARE(totals.net.tenThousandths(), qint64(434700));
    QCOMPARE(totals.gross.tenThousandths(), qint64(552069));
}

void TestOrderLinePricing::currencyCodeIsFirstThreeCharacters_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("code");
    QTest::newRow("long name") << QStringLiteral("USD America (United States of America), Dollars")
                               << QStringLiteral("USD");
    // Settings of three characters or fewer are used whole, and an empty setting gives an empty
    // code.
    QTest::newRow("exactly three") << QStringLiteral("EUR") << QStringLiteral("EUR");
    QTest::newRow("shorter") << QStringLiteral("Ft") << QStringLiteral("Ft");
    QTest::newRow("empty") << QString() << QString();
}

void TestOrderLinePricing::currencyCodeIsFirstThreeCharacters()
{
    QFETCH(QString, setting);
    QFETCH(QString, code);
    QCOMPARE(CurrencyCode(setting), code);
    // FormatOrderTotal joins the code, one space and the amount, so an empty code still leaves a
    // leading space before "12,5".
    QCOMPARE(FormatOrderTotal(Money::fromTenThousandths(125000), setting, Hungarian), code + QStringLiteral(" 12,5"));
}

void TestOrderLinePricing::rowHasEveryColumn()
{
    const QStringList captions = OrderDetailsColumnCaptions();
    // Both the captions and a built row must have exactly OrderDetailsColumnCount entries.
    QCOMPARE(captions.size(), qsizetype(OrderDetailsColumnCount));
    QCOMPARE(captions.at(OrderDetailsVATPercent), QStringLiteral("VAT %"));
    QCOMPARE(captions.at(OrderDetailsSubtotalWithVATAndDiscount), QStringLiteral("Subtotal with VAT and Discount"));
    const QStringList row = OrderLineRowTexts(Line(3, 14.49, 27, 10), English);
    QCOMPARE(row.size(), qsizetype(OrderDetailsColumnCount));
    // The non-numeric fields of the line pass into their columns unchanged.
    QCOMPARE(row.at(OrderDetailsDescription), QStringLiteral("Photo 10x15"));
    QCOMPARE(row.at(OrderDetailsType), QStringLiteral("7"));
    QCOMPARE(row.at(OrderDetailsUnit), QStringLiteral("pcs"));
    QCOMPARE(row.at(OrderDetailsComments), QStringLiteral("glossy"));
}

KALVORA_TEST_GUILESS_MAIN(TestOrderLinePricing)
#include "tst_OrderLinePricing.moc"
