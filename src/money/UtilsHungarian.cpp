/*
 * Spells whole numbers in Hungarian by walking the decimal digits from the units leftward and
 * prepending a piece for each. A units digit closes a three-digit group with "ezer" or "millió"
 * plus the current separator, a tens digit picks a joining form, and a hundreds digit adds "száz".
 * The separator starts as a space; the prepend helper switches it to "-" once any text exists and
 * the number exceeds 2000.
 */
#include "money/UtilsHungarian.h"

#include "money/MoneyErrors.h"

#include <algorithm>

namespace {

const QString &Units(int digit)
{
    static const QString words[10] = {
        QString(),
        QStringLiteral("egy"),
        QStringLiteral("kettő"),
        QStringLiteral("három"),
        QStringLiteral("négy"),
        QStringLiteral("öt"),
        QStringLiteral("hat"),
        QStringLiteral("hét"),
        QStringLiteral("nyolc"),
        QStringLiteral("kilenc"),
    };
    return words[digit];
}

const QString &HungarianTens(int digit)
{
    static const QString words[10] = {
        QString(),
        QStringLiteral("tíz"),
        QStringLiteral("húsz"),
        QStringLiteral("harminc"),
        QStringLiteral("negyven"),
        QStringLiteral("ötven"),
        QStringLiteral("hatvan"),
        QStringLiteral("hetven"),
        QStringLiteral("nyolcvan"),
        QStringLiteral("kilencven"),
    };
    return words[digit];
}

const QString &GroupName(int group)
{
    static const QString names[3] = {QString(), QStringLiteral("ezer"), QStringLiteral("millió")};
    return names[group];
}

// The tens word; 1 and 2 take their joining forms before a non-zero unit.
QString TensWord(int digit, int unitsDigit)
{
    if (digit == 1 && unitsDigit != 0)
        return QStringLiteral("tizen");
    if (digit == 2 && unitsDigit != 0)
        return QStringLiteral("huszon");
    return HungarianTens(digit);
}

constexpr int MaximumDigits = 9;

} // namespace

QString HungarianNumberTooLargeMessage()
{
    return QStringLiteral("A megadott szám túl nagy! A számnak 1 milliárdnál kisebbnek kell lennie!");
}

QString HungarianNumberToWords(qint64 number)
{
    if (number == 0)
        return QStringLiteral("nulla");
    // Unsigned negation gives the magnitude without signed overflow; the lowest qint64 has 19
    // digits and is refused below.
    const QString digits = QString::number(number < 0 ? quint64(0) - quint64(number) : quint64(number));
    if (digits.size() > MaximumDigits)
        throw MoneyMathError(HungarianNumberTooLargeMessage());

    const qsizetype length = digits.size();
    const auto digitAt = [&digits, length](qsizetype fromRight) { // 1 = units digit
        return digits.at(length - fromRight).digitValue();
    };

    QString result;
    QString separator = QStringLiteral(" ");
    const auto prepend = [&](const QString &piece) {
        result.prepend(piece);
        // The test uses the signed number, so negative values keep spaces, as -2500 does. For
        // 2001, "egy " is prepended first, and the thousands piece then ends with "-".
        if (!result.isEmpty() && number > 2000)
            separator = QStringLiteral("-");
    };

    for (qsizetype k = 1; k <= length; ++k) {
        const int digit = digitAt(k);
        switch ((k - 1) % 3) {
        case 0: {
            // Takes the up to three digits of the group ending at this one: for 1234567 at k = 4
            // that is "234". A zero group, such as the thousands of 1000005, gets no word.
            const qsizetype groupStart = std::max<qsizetype>(0, length - k - 2);
            const int groupValue = digits.mid(groupStart, length - k + 1 - groupStart).toInt();
            if (groupValue > 0)
                prepend(Units(digit) + GroupName(int((k - 1) / 3)) + separator);
            break;
        }
        case 1:
            prepend(TensWord(digit, digitAt(k - 1)));
            break;
        case 2:
            if (digit != 0)
                prepend(Units(digit) + QStringLiteral("száz"));
            break;
        }
    }
    if (number < 0)
        result.prepend(QStringLiteral("mínusz "));
    return result;
}
