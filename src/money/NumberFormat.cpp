/*
 * Converts numbers and dates to and from locale text. Numbers are formatted as C-locale text first
 * and then translated by LocalizeCNumberText. Parsing first tries the locale's own parser with
 * group separators rejected. If that fails, ToCNumberText rewrites the text with C symbols and it
 * is parsed again in the C locale. Date and time formats are passed through AdjustDateTimeFormat,
 * which forces four-digit years and drops time zone fields. Values go through the wall-clock
 * helpers. The day intervals run from the start of their first day to the end of their last.
 */
#include "money/NumberFormat.h"

#include "money/MoneyErrors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Fixed notation is kept from 0.00001 up to 15 integer digits.
constexpr int SignificantDigits = 15;
// Exponents -5 through 14 are printed in fixed notation: 1e-5 gives "0.00001" but 1e-6 gives
// "1E-6"; 1e14 stays fixed and 1e15 gives "1E+15".
constexpr int SmallestFixedExponent = -5;
constexpr int LargestFixedExponent = SignificantDigits - 1;

// The digits of the locale's zero, one, ... nine.
QString LocaleDigit(const QLocale &locale, int digit)
{
    // toUcs4 also handles a zero digit outside the basic plane. The other digits are taken to
    // follow it consecutively, so digit 3 is the zero code point plus 3.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    if (zero.isEmpty() || zero.first() == uint('0'))
        return QString(QLatin1Char(char('0' + digit)));
    const char32_t codePoint = char32_t(zero.first() + uint(digit));
    return QString::fromUcs4(&codePoint, 1);
}

struct DecimalDigits {
    bool negative = false;
    QString digits; // significant digits, no trailing zeros, at least one
    // For 0.0123 the digits are "123" and the exponent is -2.
    int exponent = 0; // of the first digit
};

// The value rounded to 15 significant digits, trailing zeros removed.
DecimalDigits RoundToSignificantDigits(double value)
{
    char buffer[64];
    // Scientific form with 14 digits after the point gives 15 significant digits, rounded by
    // to_chars.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, SignificantDigits - 1);
    const QLatin1StringView text(buffer, result.ptr - buffer); // "-d.dddde+XX"
    DecimalDigits out;
    qsizetype position = 0;
    if (text.startsWith(QLatin1Char('-'))) {
        out.negative = true;
        position = 1;
    }
    const qsizetype exponentMark = text.indexOf(QLatin1Char('e'));
    // Copies the mantissa digits and skips the decimal point.
    for (qsizetype i = position; i < exponentMark; ++i) {
        if (text.at(i) != QLatin1Char('.'))
            out.digits += text.at(i);
    }
    const char *exponentText = buffer + exponentMark + 1;
    // A '+' in the exponent is skipped before from_chars reads the number.
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, result.ptr, out.exponent);
    // Trailing zeros are removed, but one digit is always kept.
    while (out.digits.size() > 1 && out.digits.endsWith(QLatin1Char('0')))
        out.digits.chop(1);
    return out;
}

QString FixedText(const DecimalDigits &number)
{
    QString text;
    // Digits "12345" with exponent 2 give "123.45". Digits "5" with exponent 3 give "5" padded
    // with zeros to "5000". Digits "123" with exponent -3 give "0." plus two zeros plus "123",
    // which is "0.00123".
    if (number.exponent >= 0) {
        const qsizetype integerDigits = number.exponent + 1;
        text = number.digits.left(integerDigits);
        text += QString(integerDigits - text.size(), QLatin1Char('0'));
        const QString fraction = number.digits.mid(integerDigits);
        if (!fraction.isEmpty())
            text += QLatin1Char('.') + fraction;
    } else {
        text = QStringLiteral("0.") + QString(-number.exponent - 1, QLatin1Char('0')) + number.digits;
    }
    return text;
}

QString ScientificText(const DecimalDigits &number)
{
    // Digits "15" with exponent 20 give "1.5E+20"; a single digit gets no point.
    QString text = number.digits.left(1);
    if (number.digits.size() > 1)
        text += QLatin1Char('.') + number.digits.mid(1);
    text += QLatin1Char('E') + QLatin1Char(number.exponent < 0 ? '-' : '+')
        + QString::number(std::abs(number.exponent));
    return text;
}

// The text rewritten with C-locale symbols, accepting only the locale's own
// digits, decimal separator, signs and exponent mark (and ASCII digits,
// signs and exponent mark). Needed where the locale's parser cannot read
// what the locale writes (signs with direction marks, non-Latin exponents).
std::optional<QString> ToCNumberText(const QString &text, const QLocale &locale)
{
    struct Symbol {
        QString text;
        QChar c;
    };
    QList<Symbol> symbols = {{locale.decimalPoint(), QLatin1Char('.')},
                             {locale.negativeSign(), QLatin1Char('-')},
                             {locale.positiveSign(), QLatin1Char('+')},
                             {locale.exponential(), QLatin1Char('E')},
                             {QStringLiteral("-"), QLatin1Char('-')},
                             {QStringLiteral("+"), QLatin1Char('+')},
                             {QStringLiteral("E"), QLatin1Char('E')},
                             {QStringLiteral("e"), QLatin1Char('E')}};
    // Longer symbols are tried first, so a multi-character locale sign wins over a plain '-'. The
    // sort is stable, so among symbols of equal length the locale's own stay ahead of the ASCII
    // ones.
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const Symbol &a, const Symbol &b) { return a.text.size() > b.text.size(); });
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    const uint zeroCodePoint = zero.isEmpty() ? uint('0') : zero.first();

    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto symbol = std::find_if(symbols.cbegin(), symbols.cend(), [&](const Symbol &s) {
            // An empty symbol would match at every position, so empty symbols are skipped.
            return !s.text.isEmpty() && QStringView(text).mid(i).startsWith(s.text);
        });
        if (symbol != symbols.cend()) {
            out += symbol->c;
            i += symbol->text.size();
            continue;
        }
        // Reads one whole code point; a surrogate pair advances the position by two.
        const char32_t codePoint = QStringView(text).mid(i).toUcs4().value(0);
        const qsizetype width = QChar::requiresSurrogates(codePoint) ? 2 : 1;
        // ASCII digits are kept, the locale's own digits are mapped to ASCII, and anything else,
        // such as a group separator or a blank, makes the whole text unreadable.
        if (codePoint >= U'0' && codePoint <= U'9')
            out += QChar(codePoint);
        else if (codePoint >= zeroCodePoint && codePoint <= zeroCodePoint + 9)
            out += QLatin1Char(char('0' + (codePoint - zeroCodePoint)));
        else
            return std::nullopt;
        i += width;
    }
    return out;
}

QLocale StrictLocale(const QLocale &locale)
{
    QLocale strict = locale;
    // With group separators rejected, "1,000" does not parse in a locale that uses ',' to group
    // digits.
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return strict;
}

// Rewrites a date-time format: years of fewer than four digits become
// "yyyy" and time zone fields ("t") are left out with their blank or
// brackets. Quoted literals stay untouched.
QString AdjustDateTimeFormat(const QString &format)
{
    QString out;
    qsizetype i = 0;
    const qsizetype length = format.size();
    while (i < length) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted literal is copied up to its closing quote; without a closing quote the rest
            // of the format is copied.
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? length : close + 1;
            out += format.mid(i, end - i);
            i = end;
            continue;
        }
        // Counts the run of the same letter, so "yy" is handled as one field.
        qsizetype run = 1;
        while (i + run < length && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('y')) {
            out += run < 4 ? QStringLiteral("yyyy") : format.mid(i, run);
        } else if (c == QLatin1Char('t')) {
            // A "(t)" field loses both brackets. Blanks before the field are removed, and at the
            // start of the format the blanks after it go instead: "HH:mm:ss t" becomes "HH:mm:ss"
            // and "t HH:mm" becomes "HH:mm".
            if (out.endsWith(QLatin1Char('(')) && i + run < length && format.at(i + run) == QLatin1Char(')')) {
                out.chop(1);
                ++run;
            }
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            if (out.isEmpty()) {
                while (i + run < length && format.at(i + run).isSpace())
                    ++run;
            }
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString ShortTimeFormat(const QLocale &locale)
{
    return AdjustDateTimeFormat(locale.timeFormat(QLocale::ShortFormat));
}

} // namespace

// ---- Numbers ----

QString LocalizeCNumberText(const QString &cText, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString zero = locale.zeroDigit();
    // The fast path needs Latin digits, a one-character point and an ASCII minus, and the text
    // must have no exponent or plus sign. Then only the point is swapped: with a comma locale
    // "-3.5" becomes "-3,5".
    const bool latinDigits = zero == QLatin1String("0");
    const bool plainSymbols = latinDigits && point.size() == 1 && minus == QLatin1String("-");
    if (plainSymbols && !cText.contains(QLatin1Char('E')) && !cText.contains(QLatin1Char('+'))) {
        QString out = cText;
        out.replace(QLatin1Char('.'), point.front());
        return out;
    }
    QString out;
    out.reserve(cText.size() + 4);
    for (const QChar c : cText) {
        if (c.isDigit())
            out += latinDigits ? QString(c) : LocaleDigit(locale, c.digitValue());
        else if (c == QLatin1Char('.'))
            out += point;
        else if (c == QLatin1Char('-'))
            out += minus;
        else if (c == QLatin1Char('+'))
            out += locale.positiveSign();
        else if (c == QLatin1Char('E') || c == QLatin1Char('e'))
            out += locale.exponential();
        else
            out += c;
    }
    return out;
}

QString FormatFloatGeneral(double value, const QLocale &locale)
{
    // NaN and infinities are written as fixed ASCII words, not localized.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Zero, including -0.0, is written as "0", so a minus sign never appears on zero.
    if (value == 0.0)
        return LocalizeCNumberText(QStringLiteral("0"), locale);
    const DecimalDigits number = RoundToSignificantDigits(value);
    // Fixed or scientific is chosen from the exponent of the rounded value, so rounding up can
    // move a value across the limit.
    const bool fixed = number.exponent >= SmallestFixedExponent && number.exponent <= LargestFixedExponent;
    QString text = fixed ? FixedText(number) : ScientificText(number);
    if (number.negative)
        text.prepend(QLatin1Char('-'));
    return LocalizeCNumberText(text, locale);
}

std::optional<double> TryParseFloat(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // In a locale with a decimal comma, "1.5" fails here, because '.' counts as a group separator.
    // It also fails the fallback, because '.' is none of that locale's symbols.
    double value = StrictLocale(locale).toDouble(trimmed, &ok);
    if (!ok) {
        if (const auto cText = ToCNumberText(trimmed, locale))
            value = StrictLocale(QLocale::c()).toDouble(*cText, &ok);
    }
    // Text that reads as an infinity or NaN is rejected as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double ParseFloat(const QString &text, const QLocale &locale)
{
    if (const auto value = TryParseFloat(text, locale))
        return *value;
    // The message quotes the text as given, untrimmed.
    throw MoneyConversionError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid floating point value"));
}

std::optional<qint64> TryParseInteger(const QString &text, const QLocale &locale)
{
    bool ok = false;
    // Integers are read only by the locale's parser, without the C fallback. A value outside the
    // qint64 range fails.
    const qint64 value = StrictLocale(locale).toLongLong(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 ParseInteger(const QString &text, const QLocale &locale)
{
    if (const auto value = TryParseInteger(text, locale))
        return *value;
    throw MoneyConversionError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
}

// ---- Dates ----

QString ShortDateFormat(const QLocale &locale)
{
    return AdjustDateTimeFormat(locale.dateFormat(QLocale::ShortFormat));
}

QString LongTimeFormat(const QLocale &locale)
{
    return AdjustDateTimeFormat(locale.timeFormat(QLocale::LongFormat));
}

QString FormatDateTimeShort(const QDateTime &value, const QLocale &locale)
{
    const QDateTime wallClock = AsWallClock(value);
    // A value that is invalid after conversion to wall-clock time is shown as empty text.
    if (!wallClock.isValid())
        return QString();
    // Midnight is shown as the date alone, which TryParseDateTimeShort reads back as the start of
    // that day.
    if (wallClock.time() == QTime(0, 0))
        return locale.toString(wallClock.date(), ShortDateFormat(locale));
    return locale.toString(wallClock.date(), ShortDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(wallClock.time(), LongTimeFormat(locale));
}

std::optional<QDateTime> TryParseDateTimeShort(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    const QString dateFormat = ShortDateFormat(locale);
    // A text that is a date alone means the start of that day.
    const QDate day = locale.toDate(trimmed, dateFormat);
    if (day.isValid())
        return WallClockStartOfDay(day);
    // The date and the time are read apart, so that no time zone has a say:
    // the date ends at one of the blanks (a date format may hold blanks too).
    for (qsizetype blank = trimmed.indexOf(QLatin1Char(' ')); blank > 0;
         blank = trimmed.indexOf(QLatin1Char(' '), blank + 1)) {
        const QDate date = locale.toDate(trimmed.left(blank), dateFormat);
        if (!date.isValid())
            continue;
        const QString timeText = trimmed.mid(blank + 1).trimmed();
        // The long time format is tried first, then the short one, so a time without seconds is
        // also accepted.
        for (const QString &timeFormat : {LongTimeFormat(locale), ShortTimeFormat(locale)}) {
            const QTime time = locale.toTime(timeText, timeFormat);
            if (time.isValid())
                return WallClockDateTime(date, time);
        }
    }
    return std::nullopt;
}

QDateTime StartOfDay(QDate day)
{
    return WallClockStartOfDay(day);
}

QDateTime EndOfDay(QDate day)
{
    return WallClockEndOfDay(day);
}

DayInterval DaysInterval(QDate firstDay, QDate lastDay)
{
    return {StartOfDay(firstDay), EndOfDay(lastDay)};
}

DayInterval TodayInterval(QDate today)
{
    return DaysInterval(today, today);
}

DayInterval ThisWeekInterval(QDate today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. A Wednesday (3) goes back two days, and
    // the week ends six days after that Monday.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return DaysInterval(monday, monday.addDays(6));
}

DayInterval ThisMonthInterval(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    // The last day is the first plus daysInMonth minus one: for a 30-day month, the first plus 29
    // days.
    return DaysInterval(first, first.addDays(first.daysInMonth() - 1));
}

DayInterval ThisYearInterval(QDate today)
{
    // The interval runs from the first of January through the thirty-first of December of the
    // given day's year.
    return DaysInterval(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
}
