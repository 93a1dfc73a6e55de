#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>

class QLocale;

// Rounds to the nearest whole number; a value exactly halfway between two
// whole numbers goes to the even one (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// Independent of the floating-point rounding mode.
double RoundHalfToEven(double value);

// A fixed-point amount with four decimals, held as a 64-bit count of
// ten-thousandths (1.00 is 10000). Arithmetic that would leave the 64-bit
// range throws MoneyMathError instead of wrapping around.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() noexcept = default;

    static constexpr Money fromTenThousandths(qint64 count) noexcept { return Money(count); }
    // amount × 10000, rounded half to even (0.00005 -> 0, 0.00015 -> 2
    // ten-thousandths). Throws MoneyMathError for NaN, infinity or a value
    // outside the range.
    static Money fromDouble(double amount);
    // Rounds a value already counted in ten-thousandths (4.5 -> 4, 13.5 -> 14).
    static Money fromTenThousandthsDouble(double count);

    constexpr qint64 tenThousandths() const noexcept { return m_count; }
    double toDouble() const noexcept { return double(m_count) / double(Scale); }
    constexpr bool isZero() const noexcept { return m_count == 0; }

    // Whole units, truncated towards zero (-12.99 -> -12).
    constexpr qint64 wholeUnits() const noexcept { return m_count / Scale; }

    // The exact shortest decimal text in the locale: 14.49, 20, 0.0005, -3.5;
    // no group separators.
    QString toString(const QLocale &locale) const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other);
    Money &operator-=(Money other);
    // Exact for a whole factor; otherwise the product is rounded half to even.
    Money multipliedBy(double factor) const;

    friend constexpr auto operator<=>(Money, Money) noexcept = default;
    friend constexpr bool operator==(Money, Money) noexcept = default;

private:
    constexpr explicit Money(qint64 count) noexcept : m_count(count) {}

    qint64 m_count = 0;
};
