/*
 * Tests the VAT list helpers. InitVATList fills a TVATList from rate strings parsed in a given
 * locale. VATListIndexOf finds a rate by exact equality. AddVATBase and AddVATValue add to one
 * rate's entry and report whether that rate exists. MultiplyVATList scales the base and value of
 * every entry. Amounts are checked through tenThousandths(), so each unit is 0.0001. The order
 * test feeds PriceOrderLine's amounts into the list, which ties line pricing to the VAT summary.
 */
#include "money/MoneyErrors.h"
#include "money/OrderLinePricing.h"
#include "money/VATFunctions.h"

#include "TestEnvironment.h"

#include <QLocale>
#include <QObject>
#include <QTest>

namespace {

// Two locales with different decimal separators: the United States one uses a point and the
// Hungarian one a comma, which the parsing tests rely on.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Hungarian(QLocale::Hungarian, QLocale::Hungary);

// Rates are held as Money, so a percentage is stored in ten-thousandths: Rate(12.5) has
// tenThousandths() of 125000.
Money Rate(double percent)
{
    return Money::fromDouble(percent);
}

// Builds the seven rate strings with the given locale's own decimal separator, so 12.5 becomes
// "12,5" in Hungarian and "12.5" in English. Index 0 is 25 and index 6 is 0, which the lookup rows
// expect.
QStringList DefaultRates(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return {QStringLiteral("25"), QStringLiteral("12") + point + QStringLiteral("5"), QStringLiteral("10"),
            QStringLiteral("7") + point + QStringLiteral("5"), QStringLiteral("5"),
            QStringLiteral("2") + point + QStringLiteral("5"), QStringLiteral("0")};
}

} // namespace

class TestVATFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initReadsRatesInTheLocale_data();
    void initReadsRatesInTheLocale();
    void initRejectsARateThatIsNotANumber();
    void indexOfFindsExactRate_data();
    void indexOfFindsExactRate();
    void addingToAnUnknownRateChangesNothing();
    void summaryOfAnOrderMultipliedByItsQuantity();
    void multiplyRoundsEachSumToFourDecimals();
};

void TestVATFunctions::initReadsRatesInTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("en") << English;
    QTest::newRow("hu") << Hungarian;
    QTest::newRow("de") << QLocale(QLocale::German, QLocale::Germany);
}

void TestVATFunctions::initReadsRatesInTheLocale()
{
    QFETCH(QLocale, locale);
    // The list starts with a stale entry. The seven results checked below show that InitVATList
    // replaces the content instead of appending to it.
    TVATList list{{Rate(99), Rate(1), Rate(1)}};
    InitVATList(list, DefaultRates(locale), locale);
    const qint64 expected[] = {250000, 125000, 100000, 75000, 50000, 25000, 0};
    QCOMPARE(list.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i).VAT.tenThousandths(), expected[i]);
        // Fresh entries carry only their rate: both the base and the VAT value start at zero.
        QVERIFY(list.at(i).VATBase.isZero());
        QVERIFY(list.at(i).VATValue.isZero());
    }
}

void TestVATFunctions::initRejectsARateThatIsNotANumber()
{
    TVATList list;
    InitVATList(list, {QStringLiteral("27")}, Hungarian);
    // A known state, taken after a successful load, to compare with after the failing one.
    const TVATList before = list;
    // "12.5" is not a number where the decimal separator is a comma.
    QVERIFY_THROWS_EXCEPTION(MoneyConversionError,
                             InitVATList(list, {QStringLiteral("5"), QStringLiteral("12.5")}, Hungarian));
    // Although "5" comes before the failing "12.5", the list is left exactly as it was before the
    // call.
    QCOMPARE(list, before);
}

void TestVATFunctions::indexOfFindsExactRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 25.0 << 0;
    QTest::newRow("fraction") << 12.5 << 1;
    QTest::newRow("last, zero") << 0.0 << 6;
    QTest::newRow("absent") << 27.0 << -1;
    // Lookup is exact: 12.5001 is 125001 ten-thousandths, not the 125000 stored for 12.5, so it is
    // not found.
    QTest::newRow("close but not equal") << 12.5001 << -1;
}

void TestVATFunctions::indexOfFindsExactRate()
{
    QFETCH(double, rate);
    QFETCH(int, index);
    TVATList list;
    InitVATList(list, DefaultRates(English), English);
    // A rate that is not in the list gives -1.
    QCOMPARE(VATListIndexOf(list, Rate(rate)), index);
}

void TestVATFunctions::addingToAnUnknownRateChangesNothing()
{
    TVATList list;
    InitVATList(list, DefaultRates(English), English);
    // Something is added first, so the snapshot below differs from a freshly initialised list.
    QVERIFY(AddVATBase(list, Rate(5), Money::fromDouble(10)));
    const TVATList before = list;
    // An unknown rate makes both adders return false without touching any entry.
    QVERIFY(!AddVATBase(list, Rate(27), Money::fromDouble(39.123)));
    QVERIFY(!AddVATValue(list, Rate(27), Money::fromDouble(10.56321)));
    QCOMPARE(list, before);
}

void TestVATFunctions::summaryOfAnOrderMultipliedByItsQuantity()
{
    // Two lines at 27% and one at 5%, as the printout adds them up.
    const QList<OrderLineFields> lines = [] {
        // Line a nets 3 × 14.49 = 43.47 less 10%, which is 39.123; its VAT at 27% is 10.56321.
        OrderLineFields a;
        a.quantity = 3;
        a.price = Money::fromDouble(14.49);
        a.vatPercent = 27;
        a.discountPercent = 10;
        // Copies keep the earlier fields: b keeps 27% and only changes quantity, price and
        // discount; c keeps everything of b but the rate.
        OrderLineFields b = a;
        b.quantity = 1;
        b.price = Money::fromDouble(2);
        b.discountPercent = 0;
        OrderLineFields c = b;
        c.vatPercent = 5;
        return QList<OrderLineFields>{a, b, c};
    }();
    TVATList list;
    // Only three rates, so indexes 0, 1 and 2 hold 27%, 5% and 0%.
    InitVATList(list, {QStringLiteral("27"), QStringLiteral("5"), QStringLiteral("0")}, English);
    for (const OrderLineFields &line : lines) {
        const OrderLineAmounts amounts = PriceOrderLine(line.quantity, line.price, line.vatPercent, *line.discountPercent);
        QVERIFY(AddVATBase(list, Rate(line.vatPercent), Money::fromDouble(amounts.subtotalWithDiscount)));
        QVERIFY(AddVATValue(list, Rate(line.vatPercent), Money::fromDouble(amounts.totalVATValueWithDiscount)));
    }
    // 27%: 39.123 + 2 net, 10.56321 (10.5632) + 0.54 VAT; 5%: 2 net, 0.1 VAT.
    QCOMPARE(list.at(0).VATBase.tenThousandths(), qint64(411230));
    // 10.5632 + 0.54 = 11.1032, that is 111032: the fifth decimal of 10.56321 is already dropped
    // when it is added.
    QCOMPARE(list.at(0).VATValue.tenThousandths(), qint64(111032));
    QCOMPARE(list.at(1).VATBase.tenThousandths(), qint64(20000));
    QCOMPARE(list.at(1).VATValue.tenThousandths(), qint64(1000));

    // Every sum is doubled, e.g. 411230 × 2 = 822460. The 0% entry stays zero and the rate itself
    // is not multiplied.
    MultiplyVATList(list, 2);
    QCOMPARE(list.at(0).VATBase.tenThousandths(), qint64(822460));
    QCOMPARE(list.at(0).VATValue.tenThousandths(), qint64(222064));
    QCOMPARE(list.at(1).VATBase.tenThousandths(), qint64(40000));
    QCOMPARE(list.at(1).VATValue.tenThousandths(), qint64(2000));
    QVERIFY(list.at(2).VATBase.isZero());
    QCOMPARE(list.at(0).VAT, Rate(27));
}

void TestVATFunctions::multiplyRoundsEachSumToFourDecimals()
{
    // One entry of 3 and 5 ten-thousandths: times 1.5 they fall exactly on halves, which exposes
    // the rounding rule.
    TVATList list{{Rate(27), Money::fromTenThousandths(3), Money::fromTenThousandths(5)}};
    MultiplyVATList(list, 1.5);
    QCOMPARE(list.at(0).VATBase.tenThousandths(), qint64(4));  // 4.5 to even
    QCOMPARE(list.at(0).VATValue.tenThousandths(), qint64(8)); // 7.5 to even
}

KALVORA_TEST_GUILESS_MAIN(TestVATFunctions)
#include "tst_VATFunctions.moc"
