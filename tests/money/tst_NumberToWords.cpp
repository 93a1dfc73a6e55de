/*
 * Checks the number-to-words helpers with Qt data-driven tests: each _data slot builds a table of
 * rows, and its paired slot is run once per row, fetching the columns and comparing the helper's
 * result with the expected text. The English rows cover single three-digit groups, whole and
 * fractional numbers read with or without currency wording, and Money values built from
 * ten-thousandths. The Hungarian rows cover integer wording and the MoneyMathError expected for
 * magnitudes of a billion or more. One test swaps the process-wide default locale and restores it,
 * to show that the English wording does not read it.
 */
#include "money/MoneyErrors.h"
#include "money/NumberToWords.h"
#include "money/UtilsHungarian.h"

#include "TestEnvironment.h"

#include <QLocale>
#include <QObject>
#include <QTest>

#include <limits>

class TestNumberToWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void englishGroup_data();
    void englishGroup();
    void english_data();
    void english();
    void englishDoesNotDependOnTheDefaultLocale();
    void englishOfMoney_data();
    void englishOfMoney();
    void hungarian_data();
    void hungarian();
    void hungarianTooLarge_data();
    void hungarianTooLarge();
};

void TestNumberToWords::englishGroup_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("words");
    // Expected group texts end in a trailing space, and "and" follows the hundreds only when tens
    // and units are not both zero, as 100 against 105 shows.
    QTest::newRow("105") << QStringLiteral("105") << QStringLiteral("one hundred and five ");
    QTest::newRow("110") << QStringLiteral("110") << QStringLiteral("one hundred and ten ");
    QTest::newRow("100") << QStringLiteral("100") << QStringLiteral("one hundred ");
    QTest::newRow("021") << QStringLiteral("021") << QStringLiteral("twenty one ");
    // An all-zero group expects an empty string, not "zero".
    QTest::newRow("000") << QStringLiteral("000") << QString();
    // Input shorter than three digits is read as if left-padded with zeros, so "5" reads like
    // "005".
    QTest::newRow("5 padded") << QStringLiteral("5") << QStringLiteral("five ");
    QTest::newRow("42 padded") << QStringLiteral("42") << QStringLiteral("forty two ");
    QTest::newRow("teen") << QStringLiteral("919") << QStringLiteral("nine hundred and nineteen ");
    QTest::newRow("round tens") << QStringLiteral("080") << QStringLiteral("eighty ");
    // Input that is not one to three digits expects an empty string rather than an exception.
    QTest::newRow("not digits") << QStringLiteral("1a") << QString();
    QTest::newRow("four digits") << QStringLiteral("1000") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestNumberToWords::englishGroup()
{
    QFETCH(QString, digits);
    QFETCH(QString, words);
    QCOMPARE(EnglishGroupToWords(digits), words);
}

void TestNumberToWords::english_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("words");
    const auto row = [](const char *name, double value, bool currency, const char *words) {
        QTest::newRow(name) << value << currency << QString::fromUtf8(words);
    };
    // With currency, every scale group but the last is followed by a comma, the fraction is read
    // as cents after "and", and the text ends in a period.
    row("1234.5", 1234.5, true, "one thousand, two hundred and thirty four dollars and fifty cents.");
    row("2000", 2000, true, "two thousand dollars.");
    row("0.07", 0.07, true, "seven cents.");
    row("1 has no singular", 1, true, "one dollars.");
    row("-3", -3, true, "minus three dollars.");
    // Without currency, the fraction is read digit by digit after "decimal", and a negative value
    // starts with "negative" instead of "minus".
    row("12.25 digit by digit", 12.25, false, "twelve decimal two five ");
    // Zero gives an empty string in both modes, not "zero".
    row("0 with currency", 0, true, "");
    row("0 without currency", 0, false, "");
    row("1000000 drops empty groups and the comma", 1000000, true, "one million dollars.");
    row("1001", 1001, true, "one thousand, one dollars.");
    row("0.5 has no dollars", 0.5, true, "fifty cents.");
    // Cents are cut, not rounded: 0.129 reads as 12 cents, not 13.
    row("0.129 cuts the cents", 0.129, true, "twelve cents.");
    row("7 without currency", 7, false, "seven ");
    row("negative without currency", -12.25, false, "negative twelve decimal two five ");
    row("0.05 keeps the leading zero digit", 0.05, false, "decimal zero five ");
    // This double is exactly representable and is the largest tested value below 10^18, so it
    // needs every scale word up to quadrillion.
    row("scale words up to quadrillion", 999999999999999872.0, true,
        "nine hundred and ninety nine quadrillion, nine hundred and ninety nine trillion, nine hundred and "
        "ninety nine billion, nine hundred and ninety nine million, nine hundred and ninety nine thousand, "
        "eight hundred and seventy two dollars.");
    row("2 billion and 5", 2000000005, false, "two billion, five ");
    // At or beyond 10^18 in magnitude, and for infinity and NaN, the expected result is the text
    // "ERROR:" rather than an exception.
    row("10^18", 1e18, true, "ERROR:");
    row("-10^18", -1e18, false, "ERROR:");
    row("infinity", std::numeric_limits<double>::infinity(), true, "ERROR:");
    row("nan", std::numeric_limits<double>::quiet_NaN(), false, "ERROR:");
    // Less than a cent is no cents at all, not "and cents.".
    row("5.001", 5.001, true, "five dollars.");
    row("0.001", 0.001, true, "");
    // Unlike the cents cut at 0.129, a fraction this close to one is expected to carry into the
    // whole part.
    row("fraction rounding up to a whole", 2.9999999999, true, "three dollars.");
    row("nine decimals", 0.123456789, false, "decimal one two three four five six seven eight nine ");
}

void TestNumberToWords::english()
{
    QFETCH(double, value);
    QFETCH(bool, currency);
    QFETCH(QString, words);
    QCOMPARE(EnglishNumberToWords(value, currency), words);
}

// The previous default is restored before QCOMPARE, because a failing QCOMPARE returns at once and
// would otherwise leave the German default in place for later tests.
void TestNumberToWords::englishDoesNotDependOnTheDefaultLocale()
{
    // A dot as the group separator, a comma as the decimal one.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString words = EnglishNumberToWords(1234567.5, true);
    QLocale::setDefault(previous);
    QCOMPARE(words, QStringLiteral("one million, two hundred and thirty four thousand, five hundred and sixty "
                                   "seven dollars and fifty cents."));
}

void TestNumberToWords::englishOfMoney_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("words");
    // 993724 ten-thousandths is 99.3724; only two fraction digits are read as cents, so the
    // trailing 24 is dropped.
    QTest::newRow("gross of the worked example") << qint64(993724) << true
                                                 << QStringLiteral("ninety nine dollars and thirty seven cents.");
    // 10.0012 has zero whole cents, so the currency wording stops at "dollars", while the plain
    // wording reads all four decimals.
    QTest::newRow("ten-thousandths only") << qint64(100012) << true << QStringLiteral("ten dollars.");
    QTest::newRow("four decimals read out") << qint64(100012) << false
                                            << QStringLiteral("ten decimal zero zero one two ");
    QTest::newRow("cancellation") << qint64(-300000) << true << QStringLiteral("minus thirty dollars.");
}

void TestNumberToWords::englishOfMoney()
{
    QFETCH(qint64, count);
    QFETCH(bool, currency);
    QFETCH(QString, words);
    QCOMPARE(EnglishNumberToWords(Money::fromTenThousandths(count), currency), words);
}

void TestNumberToWords::hungarian_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("words");
    // addRow names each row after its number through the %d format.
    const auto row = [](int number, const char *words) {
        QTest::addRow("%d", number) << number << QString::fromUtf8(words);
    };
    row(21, "huszonegy ");
    row(100, "egyszáz ");
    row(1500, "egyezer ötszáz ");
    row(2000, "kettőezer ");
    // From 2000 upward, non-empty groups after the first are joined by a hyphen; below that, as
    // with 1500 and 1234, a space is used instead.
    row(2001, "kettőezer-egy ");
    row(2010, "kettőezer-tíz ");
    row(2500, "kettőezer-ötszáz ");
    row(3000, "háromezer ");
    row(1000001, "egymillió-egy ");
    row(-1, "mínusz egy ");
    // For negative values the groups are joined by spaces, even where the positive value would use
    // hyphens.
    row(-2500, "mínusz kettőezer ötszáz ");
    // Zero is the only row whose expected text has no trailing space.
    row(0, "nulla");
    row(10, "tíz ");
    row(11, "tizenegy ");
    row(20, "húsz ");
    row(1234, "egyezer kettőszázharmincnégy ");
    row(120030, "egyszázhúszezer-harminc ");
    row(999999999, "kilencszázkilencvenkilencmillió-kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc ");
    row(-999999999, "mínusz kilencszázkilencvenkilencmillió kilencszázkilencvenkilencezer "
                    "kilencszázkilencvenkilenc ");
}

void TestNumberToWords::hungarian()
{
    QFETCH(int, number);
    QFETCH(QString, words);
    QCOMPARE(HungarianNumberToWords(number), words);
}

void TestNumberToWords::hungarianTooLarge_data()
{
    // The column is qint64, so values outside int reach the helper unchanged.
    QTest::addColumn<qint64>("number");
    QTest::newRow("1000000000") << qint64(1000000000);
    QTest::newRow("-1000000000") << qint64(-1000000000);
    QTest::newRow("largest int") << qint64(std::numeric_limits<int>::max());
    QTest::newRow("smallest int") << qint64(std::numeric_limits<int>::min());
    // Not cut to 32 bits (which would leave 5).
    QTest::newRow("2^32 + 5") << qint64(4294967301);
    QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min();
}

void TestNumberToWords::hungarianTooLarge()
{
    QFETCH(qint64, number);
    // Only a MoneyMathError is caught; if the call returns normally, control falls through to
    // QFAIL.
    try {
        HungarianNumberToWords(number);
    } catch (const MoneyMathError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("A megadott szám túl nagy! A számnak 1 milliárdnál kisebbnek kell lennie!"));
        return;
    }
    QFAIL("no error for a number of ten digits");
}

KALVORA_TEST_GUILESS_MAIN(TestNumberToWords)
#include "tst_NumberToWords.moc"
