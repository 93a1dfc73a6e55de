#pragma once

#include "clock/WallClock.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Number and date texts in the user's locale. Every function is pure: the
// locale (and, for the intervals, today's date) comes in as an argument.

// ---- Numbers ----

// Rewrites a number written in the C locale ("-1234.5", "1.5E-6", "1E+20")
// with the locale's digits, decimal separator, signs and exponent mark.
QString LocalizeCNumberText(const QString &cText, const QLocale &locale);

// The general floating-point text: at most 15 significant digits, no
// trailing zeros and no trailing decimal separator, no group separators.
// Fixed notation unless the value needs more than 15 integer digits or is
// below 0.00001 in magnitude; then scientific notation ("1.5E-6", "1E+20").
// 43.47, 3.9123, 12,5 (comma-decimal locale), 0.00001, 1E-6.
QString FormatFloatGeneral(double value, const QLocale &locale);

// Reads a decimal number strictly in the locale: the locale's decimal
// separator, an optional sign and exponent, surrounding blanks allowed; no
// group separators, no other separator. nullopt when the text is not a number.
std::optional<double> TryParseFloat(const QString &text, const QLocale &locale);
// The same; throws MoneyConversionError ("'x' is not a valid floating point
// value") when the text is not a number.
double ParseFloat(const QString &text, const QLocale &locale);

// Reads a whole number strictly in the locale (sign allowed, blanks around it
// allowed, no group separators).
std::optional<qint64> TryParseInteger(const QString &text, const QLocale &locale);
// Throws MoneyConversionError ("'x' is not a valid integer value").
qint64 ParseInteger(const QString &text, const QLocale &locale);

// ---- Dates ----

// The locale's short date format with the year widened to four digits, so
// that every date text reads back to the same day ("M/d/yyyy", "dd.MM.yyyy").
QString ShortDateFormat(const QLocale &locale);
// The locale's long time format without the time zone ("h:mm:ss AP", "H:mm:ss").
QString LongTimeFormat(const QLocale &locale);

// "Short date and long time": the date alone when the time is exactly
// midnight, else date, a space and the time. Empty for an invalid value.
QString FormatDateTimeShort(const QDateTime &value, const QLocale &locale);
// Reads what FormatDateTimeShort writes (with or without the time) back as
// a wall-clock value; nullopt when the text is neither.
std::optional<QDateTime> TryParseDateTimeShort(const QString &text, const QLocale &locale);

// A span of whole days as the list filters use it: from 00:00 of the first
// day to 23:59:59.999 of the last, as wall-clock values.
struct DayInterval {
    QDateTime start;
    QDateTime end;
};

QDateTime StartOfDay(QDate day);
QDateTime EndOfDay(QDate day);
DayInterval DaysInterval(QDate firstDay, QDate lastDay);
DayInterval TodayInterval(QDate today);
// Monday to Sunday of the week that holds `today`.
DayInterval ThisWeekInterval(QDate today);
DayInterval ThisMonthInterval(QDate today);
DayInterval ThisYearInterval(QDate today);
