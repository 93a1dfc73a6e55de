/*
 * Spells numbers in English. A value is first split into its sign, its whole part and up to nine
 * fraction digits. The whole part is cut into three-digit groups, which EnglishGroupToWords reads,
 * and the result is then worded as dollars and cents or as a decimal. The double overload gets its
 * fraction by rounding, while the Money overload divides its exact count by Money::Scale; both
 * then go through NumberWords.
 */
#include "money/NumberToWords.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const char *const UnitsAndTeens[20] = {
    "zero ", "one ", "two ", "three ", "four ", "five ", "six ", "seven ", "eight ", "nine ", "ten ",
    "eleven ", "twelve ", "thirteen ", "fourteen ", "fifteen ", "sixteen ", "seventeen ", "eighteen ", "nineteen ",
};

const char *const Tens[10] = {
    "", "", "twenty ", "thirty ", "forty ", "fifty ", "sixty ", "seventy ", "eighty ", "ninety ",
};

// Index 0 is used only inside a group; 1 to 5 follow the groups above it.
const char *const Scales[6] = {
    "hundred ", "thousand, ", "million, ", "billion, ", "trillion, ", "quadrillion, ",
};

constexpr int FractionDigits = 9;
// Below 10^18 the whole part fits quint64 and has at most 18 digits, which makes six groups, so
// the highest scale index used is 5, "quadrillion".
constexpr double TooLarge = 1e18;

QString Word(const char *word)
{
    return QString::fromLatin1(word);
}

// A number split for the words: its sign, whole part and fraction digits
// (at most nine, no trailing zeros, empty for none).
struct NumberParts {
    bool negative = false;
    quint64 integer = 0;
    QString fraction;
};

QString FractionDigitsText(quint64 fraction, int digits)
{
    if (fraction == 0)
        return QString();
    // Padding to full width before trimming keeps leading zeros: 0.05 at nine digits is 50000000,
    // padded to "050000000", trimmed to "05".
    QString text = QString::number(fraction).rightJustified(digits, QLatin1Char('0'));
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

std::optional<NumberParts> SplitNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double magnitude = std::fabs(value);
    if (magnitude >= TooLarge)
        return std::nullopt;
    const double whole = std::floor(magnitude);
    constexpr quint64 FractionScale = 1000000000;
    // The fraction rounded to nine decimals; a fraction that rounds up to a
    // whole one carries into the integer part.
    quint64 fraction = quint64(std::round((magnitude - whole) * double(FractionScale)));
    quint64 integer = quint64(whole);
    // 2.9999999999 rounds its fraction to 1000000000, so the number becomes integer 3 with no
    // fraction.
    if (fraction >= FractionScale) {
        ++integer;
        fraction = 0;
    }
    return NumberParts{value < 0, integer, FractionDigitsText(fraction, FractionDigits)};
}

QString IntegerWords(quint64 integer)
{
    if (integer == 0)
        return QString();
    const QString text = QString::number(integer);
    QStringList groups; // highest first
    // Groups are cut from the right: 1234567 gives "1", "234", "567", and each group's distance
    // from the last picks its scale word.
    for (qsizetype end = text.size(); end > 0; end -= 3) {
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        groups.prepend(text.mid(start, end - start));
    }
    QString words;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype scale = groups.size() - 1 - i;
        const QString groupWords = EnglishGroupToWords(groups.at(i));
        // An all-zero group, such as the middle one of 1000005, adds neither words nor its scale.
        if (groupWords.isEmpty())
            continue;
        words += groupWords;
        if (scale > 0)
            words += Word(Scales[scale]);
    }
    // "one million, " ends as "one million ".
    if (words.size() >= 2 && words.at(words.size() - 2) == QLatin1Char(','))
        words.remove(words.size() - 2, 1);
    return words;
}

QString CurrencyWords(const NumberParts &number)
{
    QString words = IntegerWords(number.integer);
    QString cents = number.fraction;
    if (cents.size() == 1)
        cents += QLatin1Char('0');
    // A single fraction digit is tenths, so "5" becomes "50"; longer fractions are cut, not
    // rounded, so "999" reads as ninety nine cents.
    cents = cents.left(2);
    // Less than a cent (5.001) reads as whole dollars, never "and cents.".
    if (!cents.isEmpty() && cents != QLatin1String("00")) {
        if (!words.isEmpty())
            words += QStringLiteral("dollars and ");
        words += EnglishGroupToWords(cents) + QStringLiteral("cents.");
    } else if (!words.isEmpty()) {
        words += QStringLiteral("dollars.");
    }
    if (number.negative && !words.isEmpty())
        words.prepend(QStringLiteral("minus "));
    return words;
}

QString DecimalWords(const NumberParts &number)
{
    QString words = IntegerWords(number.integer);
    if (!number.fraction.isEmpty()) {
        words += QStringLiteral("decimal ");
        // Each fraction digit is read alone from the units table: 0.05 reads "decimal zero five ".
        for (const QChar digit : number.fraction)
            words += Word(UnitsAndTeens[digit.digitValue()]);
    }
    if (number.negative && !words.isEmpty())
        words.prepend(QStringLiteral("negative "));
    return words;
}

QString NumberWords(const NumberParts &number, bool currency)
{
    return currency ? CurrencyWords(number) : DecimalWords(number);
}

bool IsShortDigitText(const QString &text)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString EnglishGroupToWords(const QString &digits)
{
    if (!IsShortDigitText(digits))
        return QString();
    // Padding makes "5" and "05" read like "005"; "and " follows the hundreds only when tens or
    // units remain, so "300" gives "three hundred ".
    const QString padded = digits.rightJustified(3, QLatin1Char('0'));
    const int hundreds = padded.at(0).digitValue();
    const int tens = padded.at(1).digitValue();
    const int units = padded.at(2).digitValue();

    QString words;
    if (hundreds > 0) {
        words += Word(UnitsAndTeens[hundreds]) + Word(Scales[0]);
        if (tens * 10 + units > 0)
            words += QStringLiteral("and ");
    }
    // Ten to nineteen come whole from the teens table, so no separate units word follows.
    if (tens == 1)
        return words + Word(UnitsAndTeens[10 + units]);
    words += Word(Tens[tens]);
    if (units > 0)
        words += Word(UnitsAndTeens[units]);
    return words;
}

QString EnglishNumberToWords(double value, bool currency)
{
    const auto number = SplitNumber(value);
    if (!number)
        return QStringLiteral("ERROR:");
    return NumberWords(*number, currency);
}

QString EnglishNumberToWords(Money value, bool currency)
{
    const qint64 count = value.tenThousandths();
    // Negating in unsigned arithmetic makes even the lowest qint64 positive without signed
    // overflow; the remainder becomes four fraction digits with trailing zeros dropped.
    const quint64 magnitude = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    const quint64 scale = quint64(Money::Scale);
    const NumberParts number{count < 0, magnitude / scale, FractionDigitsText(magnitude % scale, 4)};
    return NumberWords(number, currency);
}
