/*
 * Implements the fixed-point Money type on a 64-bit count of ten-thousandths. Values from a double
 * go through RoundHalfToEven, and CountFromRounded then throws MoneyMathError for NaN, infinity or
 * a value out of range. Addition, subtraction and whole-factor multiplication use the compiler's
 * overflow-checked builtins and throw on overflow rather than wrapping. toString builds exact
 * C-locale text from the integer count and hands it to LocalizeCNumberText.
 */
#include "money/Money.h"

#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"

#include <cmath>

namespace {

// 2^63: the first double outside the signed 64-bit range.
constexpr double TwoToThe63 = 9223372036854775808.0;

qint64 CountFromRounded(double rounded)
{
    // Written as a negated range test so that NaN, for which every comparison is false, is
    // rejected too. -2^63 is exactly representable and allowed; 2^63 and infinities are not.
    if (!(rounded >= -TwoToThe63 && rounded < TwoToThe63))
        throw MoneyMathError(QStringLiteral("The amount is out of the range of money values."));
    return qint64(rounded);
}

[[noreturn]] void ThrowOverflow()
{
    throw MoneyMathError(QStringLiteral("The amount is out of the range of money values."));
}

} // namespace

double RoundHalfToEven(double value)
{
    // NaN and infinities come back unchanged; CountFromRounded rejects them later.
    if (!std::isfinite(value))
        return value;
    // On the magnitude, floor(a) >= a / 2 for a >= 1, so a - floor(a) is exact.
    const double magnitude = std::fabs(value);
    const double lower = std::floor(magnitude);
    const double fraction = magnitude - lower;
    double rounded = lower;
    // Ties go to the even neighbour. For 2.5: lower is 2, fraction is 0.5 and 2 is even, so the
    // result is 2. For 3.5 the odd lower gives 4. copysign puts the sign back, so -2.5 gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0))
        rounded = lower + 1.0;
    return std::copysign(rounded, value);
}

Money Money::fromDouble(double amount)
{
    // The product is a double, so it is rounded to double precision before RoundHalfToEven sees
    // it.
    return fromTenThousandthsDouble(amount * double(Scale));
}

Money Money::fromTenThousandthsDouble(double count)
{
    return Money(CountFromRounded(RoundHalfToEven(count)));
}

QString Money::toString(const QLocale &locale) const
{
    const bool negative = m_count < 0;
    // The negation is done in unsigned arithmetic, so the smallest qint64 gets its magnitude
    // without signed overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_count) : quint64(m_count);
    // With a count of -123450: magnitude 123450, whole part 12, fraction 3450 padded to "3450" and
    // trimmed to "345", giving "-12.345". A count of 5 gives "0.0005".
    QString text = QString::number(magnitude / quint64(Scale));
    const quint64 fraction = magnitude % quint64(Scale);
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    if (negative)
        text.prepend(QLatin1Char('-'));
    return LocalizeCNumberText(text, locale);
}

Money Money::operator+(Money other) const
{
    qint64 sum = 0;
    if (__builtin_add_overflow(m_count, other.m_count, &sum))
        ThrowOverflow();
    return Money(sum);
}

Money Money::operator-(Money other) const
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(m_count, other.m_count, &difference))
        ThrowOverflow();
    return Money(difference);
}

Money Money::operator-() const
{
    // Computed as zero minus the value, so negating the smallest count throws instead of
    // overflowing.
    return Money() - *this;
}

Money &Money::operator+=(Money other)
{
    *this = *this + other;
    return *this;
}

Money &Money::operator-=(Money other)
{
    *this = *this - other;
    return *this;
}

Money Money::multipliedBy(double factor) const
{
    constexpr double ExactIntegerLimit = 9007199254740992.0; // 2^53
    // A whole factor up to 2^53 converts to qint64 exactly and is multiplied exactly, with
    // overflow checked; for example 3.0 triples the count.
    if (std::trunc(factor) == factor && std::fabs(factor) <= ExactIntegerLimit) {
        qint64 product = 0;
        if (__builtin_mul_overflow(m_count, qint64(factor), &product))
            ThrowOverflow();
        return Money(product);
    }
    // Any other factor goes through a double product and half-to-even rounding: a count of 3 times
    // 0.5 is 1.5, which becomes 2.
    return fromTenThousandthsDouble(double(m_count) * factor);
}
