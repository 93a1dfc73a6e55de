/*
 * Checks the Money value type, which keeps an amount as a signed 64-bit count of ten-thousandths
 * of a unit, together with the half-to-even rounding it uses. The data-driven slots feed rows
 * through QFETCH into Money::fromDouble, multipliedBy and toString. The other slots exercise
 * overflow checks, truncation to whole units and the error classes. Out-of-range conversions and
 * arithmetic that would wrap are expected to throw MoneyMathError rather than return a wrong
 * count.
 */
#include "money/Money.h"
#include "money/MoneyErrors.h"

#include "TestEnvironment.h"

#include <QLocale>
#include <QObject>
#include <QTest>

#include <cmath>
#include <limits>

class TestMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundHalfToEven_data();
    void roundHalfToEven();
    void fromDouble_data();
    void fromDouble();
    void fromDoubleRejectsOutOfRange_data();
    void fromDoubleRejectsOutOfRange();
    void toStringIsExactAndShortest_data();
    void toStringIsExactAndShortest();
    void arithmeticRefusesToWrapAround();
    void multipliedBy_data();
    void multipliedBy();
    void wholeUnitsTruncateTowardsZero();
    void errorsCarryTheirMessage();
};

void TestMoney::roundHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.5 to 0") << 0.5 << 0.0;
    QTest::newRow("1.5 to 2") << 1.5 << 2.0;
    QTest::newRow("2.5 to 2") << 2.5 << 2.0;
    QTest::newRow("4.5 to 4") << 4.5 << 4.0;
    QTest::newRow("13.5 to 14") << 13.5 << 14.0;
    QTest::newRow("-1.5 to -2") << -1.5 << -2.0;
    QTest::newRow("-2.5 to -2") << -2.5 << -2.0;
    QTest::newRow("just below half") << std::nextafter(2.5, 0.0) << 2.0;
    QTest::newRow("just above half") << std::nextafter(2.5, 3.0) << 3.0;
    QTest::newRow("below 1 goes up") << 0.75 << 1.0;
    QTest::newRow("large tie stays even") << 1e15 + 0.5 << 1e15;
    QTest::newRow("large tie goes up to even") << 1e15 + 1.5 << 1e15 + 2.0;
}

void TestMoney::roundHalfToEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfToEven(value), expected);
}

// One unit is 10000 counts, so 14.49 becomes 144900, and 1.23456 gives 12345.6 counts, which
// rounds to 12346. The last row, 9e14 units, is 9e18 counts, which still fits below the qint64
// maximum of about 9.22e18.
void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("count");
    QTest::newRow("14.49") << 14.49 << qint64(144900);
    QTest::newRow("20") << 20.0 << qint64(200000);
    QTest::newRow("one ten-thousandth") << 0.0001 << qint64(1);
    QTest::newRow("rounds up") << 1.23456 << qint64(12346);
    QTest::newRow("rounds down") << 1.23454 << qint64(12345);
    QTest::newRow("negative") << -3.25 << qint64(-32500);
    QTest::newRow("largest whole units") << 900000000000000.0 << qint64(9000000000000000000);
}

void TestMoney::fromDouble()
{
    QFETCH(double, amount);
    QFETCH(qint64, count);
    QCOMPARE(Money::fromDouble(amount).tenThousandths(), count);
}

// 1e15 units would need 1e19 counts, which is beyond qint64, so both signs must throw, as must NaN
// and infinity.
void TestMoney::fromDoubleRejectsOutOfRange_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("too large") << 1e15;
    QTest::newRow("too small") << -1e15;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
}

void TestMoney::fromDoubleRejectsOutOfRange()
{
    QFETCH(double, amount);
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, Money::fromDouble(amount));
}

// The text drops trailing zeros and uses the locale's decimal separator with no group separator.
// The qint64 extremes must print exactly, including the minimum, whose magnitude has no positive
// qint64 counterpart.
void TestMoney::toStringIsExactAndShortest_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    QTest::newRow("14.49") << qint64(144900) << english << QStringLiteral("14.49");
    QTest::newRow("20") << qint64(200000) << english << QStringLiteral("20");
    QTest::newRow("zero") << qint64(0) << english << QStringLiteral("0");
    QTest::newRow("0.0005") << qint64(5) << english << QStringLiteral("0.0005");
    QTest::newRow("-3.5") << qint64(-35000) << english << QStringLiteral("-3.5");
    QTest::newRow("-0.05") << qint64(-500) << english << QStringLiteral("-0.05");
    QTest::newRow("comma decimal 12,5") << qint64(125000) << hungarian << QStringLiteral("12,5");
    QTest::newRow("no group separator") << qint64(12345678900) << hungarian << QStringLiteral("1234567,89");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << english
                             << QStringLiteral("922337203685477.5807");
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << english
                              << QStringLiteral("-922337203685477.5808");
}

void TestMoney::toStringIsExactAndShortest()
{
    QFETCH(qint64, count);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(Money::fromTenThousandths(count).toString(locale), expected);
}

void TestMoney::arithmeticRefusesToWrapAround()
{
    const Money largest = Money::fromTenThousandths(std::numeric_limits<qint64>::max());
    const Money smallest = Money::fromTenThousandths(std::numeric_limits<qint64>::min());
    const Money one = Money::fromTenThousandths(1);
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, largest + one);
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, smallest - one);
    // Negating the minimum overflows because its magnitude is one more than the maximum.
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, -smallest);
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, largest.multipliedBy(2));
    Money sum = largest;
    // A failed += must leave the left operand unchanged, which the comparison after it checks.
    QVERIFY_THROWS_EXCEPTION(MoneyMathError, sum += one);
    QCOMPARE(sum, largest);
    // Subtracting first keeps every step in range, so an expression that only reaches the limit
    // succeeds.
    QCOMPARE((largest - one + one), largest);
}

void TestMoney::multipliedBy_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("expected");
    // A count near 3e18 cannot be held exactly by a double, so the expected exact product shows
    // the count is not passed through a double on the way. The fraction rows give 4.5, which
    // rounds down to 4, and 7.5, which rounds up to 8, both to the even neighbour.
    QTest::newRow("order quantity 2") << qint64(391230) << 2.0 << qint64(782460);
    QTest::newRow("order quantity 3") << qint64(496862) << 3.0 << qint64(1490586);
    QTest::newRow("negative factor") << qint64(10000) << -1.0 << qint64(-10000);
    QTest::newRow("exact beyond double precision") << qint64(3000000000000000001) << 3.0
                                                    << qint64(9000000000000000003);
    QTest::newRow("fraction tie to even down") << qint64(3) << 1.5 << qint64(4);
    QTest::newRow("fraction tie to even up") << qint64(5) << 1.5 << qint64(8);
}

void TestMoney::multipliedBy()
{
    QFETCH(qint64, count);
    QFETCH(double, factor);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromTenThousandths(count).multipliedBy(factor).tenThousandths(), expected);
}

void TestMoney::wholeUnitsTruncateTowardsZero()
{
    // Whole units drop the fraction towards zero, so -12.99 gives -12, not -13, and 0.9999 gives
    // 0.
    QCOMPARE(Money::fromTenThousandths(129900).wholeUnits(), qint64(12));
    QCOMPARE(Money::fromTenThousandths(-129900).wholeUnits(), qint64(-12));
    QCOMPARE(Money::fromTenThousandths(9999).wholeUnits(), qint64(0));
}

// MoneyMathError is caught through MoneyError, and what() must give back the same non-ASCII
// message once QString::fromStdString reads it as UTF-8.
void TestMoney::errorsCarryTheirMessage()
{
    const QString text = QStringLiteral("A megadott szám túl nagy!");
    try {
        throw MoneyMathError(text);
    } catch (const MoneyError &error) {
        QCOMPARE(error.message(), text);
        QCOMPARE(QString::fromStdString(error.what()), text);
        return;
    }
    QFAIL("not caught as MoneyError");
}

KALVORA_TEST_GUILESS_MAIN(TestMoney)
#include "tst_Money.moc"
