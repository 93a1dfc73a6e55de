/*
 * Tests the locale-aware helpers for number and date text: general float formatting, strict float
 * and integer parsing, short date-time text, and day, week, month and year intervals. Formatting
 * tests pin exact strings for a few locales, while round-trip tests format and parse back over a
 * wider locale list to check that the two directions agree. The parse helpers come in pairs: Try
 * versions return an empty optional, and plain versions throw MoneyConversionError. Each valid or
 * invalid row checks both. Every date the tests build or expect goes through WallClockDateTime, so
 * compared values are built the same way.
 */
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"

#include "TestEnvironment.h"

#include <QLocale>
#include <QObject>
#include <QTest>

#include <limits>

namespace {

// These shared locales serve the fixed-text rows: English uses a dot for decimals, while Hungarian
// and German use a comma.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Hungarian(QLocale::Hungarian, QLocale::Hungary);
const QLocale German(QLocale::German, QLocale::Germany);

// A spread of languages and scripts, used only for the round-trip rows and the time-format check,
// so any locale added here must format values that parse back unchanged.
QList<QLocale> SampleLocales()
{
    return {English,
            Hungarian,
            German,
            QLocale(QLocale::English, QLocale::UnitedKingdom),
            QLocale(QLocale::French, QLocale::Canada),
            QLocale(QLocale::Bulgarian, QLocale::Bulgaria),
            QLocale(QLocale::Chinese, QLocale::China),
            QLocale(QLocale::Korean, QLocale::SouthKorea),
            QLocale(QLocale::Persian, QLocale::Iran),
            QLocale(QLocale::Arabic, QLocale::Egypt)};
}

// Unset time fields default to zero, so calling At with only a date gives midnight, which the
// date-time tests rely on.
QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return WallClockDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generalFloatText_data();
    void generalFloatText();
    void generalFloatTextReadsBack_data();
    void generalFloatTextReadsBack();
    void formattingIgnoresTheDefaultLocale();
    void formattingDependsOnlyOnTheValue();
    void parseFloatIsStrict_data();
    void parseFloatIsStrict();
    void parseFloatErrorNamesTheText();
    void parseInteger_data();
    void parseInteger();
    void shortDateHasFourDigitYear_data();
    void shortDateHasFourDigitYear();
    void dateTimeTextLeavesOutMidnight();
    void dateTimeTextReadsBack_data();
    void dateTimeTextReadsBack();
    void dateTimeParseRejectsJunk();
    void dayIntervals_data();
    void dayIntervals();
};

// The expected texts show up to 15 significant digits, so 0.1 + 0.2 hides its binary noise as 0.3,
// and 2/3 rounds its last digit to 7. Fixed notation holds for up to 15 integer digits and for
// magnitudes down to 0.00001. Beyond either limit, scientific form uses a capital E, a signed
// unpadded exponent and a mantissa rounded to 15 digits, as in 1.23456789012346E+15. Negative zero
// prints as 0, and no row has a group separator.
void TestNumberFormat::generalFloatText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, double value, const QLocale &locale, const char *text) {
        QTest::newRow(name) << value << locale << QString::fromUtf8(text);
    };
    row("43.47", 43.47, English, "43.47");
    row("binary noise hidden", 0.1 + 0.2, English, "0.3");
    row("one third", 1.0 / 3, English, "0.333333333333333");
    row("two thirds rounds", 2.0 / 3, English, "0.666666666666667");
    row("whole", 100, English, "100");
    row("zero", 0.0, English, "0");
    row("negative zero", -0.0, English, "0");
    row("negative", -1234.5, English, "-1234.5");
    row("15 integer digits stay fixed", 999999999999999.0, English, "999999999999999");
    row("16 integer digits go scientific", 1e15, English, "1E+15");
    row("rounded mantissa", 1234567890123456.0, English, "1.23456789012346E+15");
    row("0.00001 stays fixed", 0.00001, English, "0.00001");
    row("negative small fixed", -0.00001234, English, "-0.00001234");
    row("below 0.00001 goes scientific", 0.0000099, English, "9.9E-6");
    row("rate 12.5 with a comma", 12.5, Hungarian, "12,5");
    row("German comma", 12.5, German, "12,5");
    row("no group separator", -1234567.25, Hungarian, "-1234567,25");
    row("scientific with a comma", 1.5e-6, Hungarian, "1,5E-6");
    row("worked example in Hungarian", 49.68621, Hungarian, "49,68621");
}

void TestNumberFormat::generalFloatText()
{
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloatGeneral(value, locale), expected);
}

void TestNumberFormat::generalFloatTextReadsBack_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale &locale : SampleLocales())
        QTest::newRow(qPrintable(locale.name())) << locale;
}

void TestNumberFormat::generalFloatTextReadsBack()
{
    QFETCH(QLocale, locale);
    // Every value has at most 15 significant digits, so its text carries enough to read back to
    // the identical double in each sample locale. The failure message names the text that did not
    // parse.
    const double values[] = {12.5, -7.25, 43.47, 3.52107, 0.00001, 1.5e-6, 1e20, 123456789012345.0, 27, 0};
    for (double value : values) {
        const QString text = FormatFloatGeneral(value, locale);
        const auto back = TryParseFloat(text, locale);
        QVERIFY2(back.has_value(), qPrintable(text));
        QCOMPARE(*back, value);
    }
}

void TestNumberFormat::formattingIgnoresTheDefaultLocale()
{
    const QLocale previous;
    QLocale::setDefault(Hungarian);
    // With Hungarian as the default, a dot in this result or a successful dot parse shows that the
    // English locale passed in was used.
    const QString text = FormatFloatGeneral(12.5, English);
    const auto read = TryParseFloat(QStringLiteral("12.5"), English);
    // Restoring the default before comparing keeps a failed QCOMPARE, which returns at once, from
    // leaving Hungarian as the default for the slots that follow.
    QLocale::setDefault(previous);
    QCOMPARE(text, QStringLiteral("12.5"));
    QCOMPARE(read, std::optional<double>(12.5));
}

void TestNumberFormat::formattingDependsOnlyOnTheValue()
{
    // A longer text written just before must leave nothing behind.
    const QString alone = FormatFloatGeneral(1.5e-6, Hungarian);
    // The results are dropped; these calls only write a longer scientific text and then a longer
    // fixed text before each repeat.
    FormatFloatGeneral(-1.23456789012345e+300, Hungarian);
    QCOMPARE(FormatFloatGeneral(1.5e-6, Hungarian), alone);
    FormatFloatGeneral(-1234567.25, Hungarian);
    QCOMPARE(FormatFloatGeneral(1.5e-6, Hungarian), alone);
    QCOMPARE(alone, QStringLiteral("1,5E-6"));
}

// Only the locale's own decimal separator is accepted, and group separators are refused, so 1,234
// fails in English rather than reading as 1234. Leading and trailing blanks are allowed. Empty
// text, blank text, trailing characters and an out-of-range 1e400 are not. The value column is
// ignored for invalid rows.
void TestNumberFormat::parseFloatIsStrict_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    const auto row = [](const char *name, const char *text, const QLocale &locale, bool valid, double value) {
        QTest::newRow(name) << QString::fromUtf8(text) << locale << valid << value;
    };
    row("dot in English", "12.5", English, true, 12.5);
    row("comma in Hungarian", "12,5", Hungarian, true, 12.5);
    row("comma in German", "12,5", German, true, 12.5);
    row("blanks around", " 12,5 ", Hungarian, true, 12.5);
    row("sign and exponent", "-1,5E-6", Hungarian, true, -1.5e-6);
    row("whole number", "27", Hungarian, true, 27);
    row("dot in Hungarian", "12.5", Hungarian, false, 0);
    row("dot is not a German group separator", "12.5", German, false, 0);
    row("comma is not an English group separator", "1,234", English, false, 0);
    row("comma in English", "12,5", English, false, 0);
    row("empty", "", English, false, 0);
    row("blank", "  ", English, false, 0);
    row("letters", "abc", English, false, 0);
    row("trailing junk", "12.5x", English, false, 0);
    row("overflow", "1e400", English, false, 0);
}

void TestNumberFormat::parseFloatIsStrict()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = TryParseFloat(text, locale);
    QCOMPARE(parsed.has_value(), valid);
    // For valid text both entry points must agree; for invalid text the throwing one must raise
    // MoneyConversionError.
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(ParseFloat(text, locale), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(MoneyConversionError, ParseFloat(text, locale));
    }
}

// The message quotes the rejected text in single quotes; the failing input is a dot decimal given
// to the Hungarian locale.
void TestNumberFormat::parseFloatErrorNamesTheText()
{
    try {
        ParseFloat(QStringLiteral("12.5"), Hungarian);
    } catch (const MoneyConversionError &error) {
        QCOMPARE(error.message(), QStringLiteral("'12.5' is not a valid floating point value"));
        return;
    }
    QFAIL("no conversion error");
}

// Integers get the same blank trimming but accept no group separator, so German 1.000 fails, and a
// null QString counts as invalid.
void TestNumberFormat::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << QStringLiteral("42") << English << true << qint64(42);
    QTest::newRow("negative with blanks") << QStringLiteral(" -7 ") << Hungarian << true << qint64(-7);
    QTest::newRow("German group separator") << QStringLiteral("1.000") << German << false << qint64(0);
    QTest::newRow("fraction") << QStringLiteral("3.5") << English << false << qint64(0);
    QTest::newRow("empty") << QString() << English << false << qint64(0);
}

void TestNumberFormat::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const auto parsed = TryParseInteger(text, locale);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(ParseInteger(text, locale), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(MoneyConversionError, ParseInteger(text, locale));
    }
}

// Each locale keeps its own date order and padding, but the year must come out with four digits in
// every row. Hungarian pads month and day to 03. 05., while Korean writes 3. 5.
void TestNumberFormat::shortDateHasFourDigitYear_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US") << English << QStringLiteral("3/5/1931");
    QTest::newRow("de_DE") << German << QStringLiteral("05.03.1931");
    QTest::newRow("hu_HU") << Hungarian << QStringLiteral("1931. 03. 05.");
    QTest::newRow("ko_KR") << QLocale(QLocale::Korean, QLocale::SouthKorea) << QStringLiteral("1931. 3. 5.");
}

void TestNumberFormat::shortDateHasFourDigitYear()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTimeShort(At(1931, 3, 5), locale), expected);
}

void TestNumberFormat::dateTimeTextLeavesOutMidnight()
{
    // A time part is written with seconds: in 12-hour form with PM in English, and in 24-hour form
    // in Hungarian. At exactly midnight it is left out.
    QCOMPARE(FormatDateTimeShort(At(2024, 3, 5, 14, 7, 9), English), QStringLiteral("3/5/2024 2:07:09 PM"));
    QCOMPARE(FormatDateTimeShort(At(2024, 3, 5, 14, 7, 9), Hungarian), QStringLiteral("2024. 03. 05. 14:07:09"));
    QCOMPARE(FormatDateTimeShort(At(2024, 3, 5), Hungarian), QStringLiteral("2024. 03. 05."));
    // A millisecond past midnight is not midnight.
    QCOMPARE(FormatDateTimeShort(At(2024, 3, 5, 0, 0, 0, 1), German), QStringLiteral("05.03.2024 00:00:00"));
    // A null date-time formats as an empty string.
    QCOMPARE(FormatDateTimeShort(QDateTime(), German), QString());
    // No sample locale's long time format may contain t, which in Qt format strings stands for the
    // time zone.
    for (const QLocale &locale : SampleLocales())
        QVERIFY2(!LongTimeFormat(locale).contains(QLatin1Char('t')), qPrintable(locale.name()));
}

void TestNumberFormat::dateTimeTextReadsBack_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale &locale : SampleLocales())
        QTest::newRow(qPrintable(locale.name())) << locale;
}

void TestNumberFormat::dateTimeTextReadsBack()
{
    QFETCH(QLocale, locale);
    // The values include a bare midnight, whose text has no time part, and times just before and
    // just after midnight. They also span years in two centuries, and all of them must parse back
    // equal.
    const QDateTime values[] = {At(2024, 3, 5, 14, 7, 9), At(2024, 3, 5), At(1931, 12, 31, 23, 59, 59),
                                At(2069, 1, 1, 0, 0, 1), At(1999, 7, 15, 9, 30, 0)};
    for (const QDateTime &value : values) {
        const QString text = FormatDateTimeShort(value, locale);
        const auto back = TryParseDateTimeShort(text, locale);
        QVERIFY2(back.has_value(), qPrintable(text));
        QCOMPARE(*back, value);
    }
}

// Text that is not a date, an empty string and a day that does not exist, 30 February, must all
// fail rather than roll over to another date.
void TestNumberFormat::dateTimeParseRejectsJunk()
{
    QVERIFY(!TryParseDateTimeShort(QStringLiteral("yesterday"), English).has_value());
    QVERIFY(!TryParseDateTimeShort(QString(), English).has_value());
    QVERIFY(!TryParseDateTimeShort(QStringLiteral("2/30/2024"), English).has_value());
}

void TestNumberFormat::dayIntervals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // 6 March 2024 is a Wednesday. Weeks run Monday to Sunday, so 1 January 2025 falls in the week
    // from 30 December 2024 to 5 January 2025. The month rows check the leap day 29 February and
    // the 31st at the end of December.
    const QDate wednesday(2024, 3, 6);
    QTest::newRow("today") << QStringLiteral("today") << wednesday << wednesday << wednesday;
    QTest::newRow("week from Wednesday") << QStringLiteral("week") << wednesday << QDate(2024, 3, 4)
                                         << QDate(2024, 3, 10);
    QTest::newRow("week from Monday") << QStringLiteral("week") << QDate(2024, 3, 4) << QDate(2024, 3, 4)
                                      << QDate(2024, 3, 10);
    QTest::newRow("week from Sunday") << QStringLiteral("week") << QDate(2024, 3, 10) << QDate(2024, 3, 4)
                                      << QDate(2024, 3, 10);
    QTest::newRow("week across the new year") << QStringLiteral("week") << QDate(2025, 1, 1)
                                              << QDate(2024, 12, 30) << QDate(2025, 1, 5);
    QTest::newRow("leap February") << QStringLiteral("month") << QDate(2024, 2, 14) << QDate(2024, 2, 1)
                                   << QDate(2024, 2, 29);
    QTest::newRow("December") << QStringLiteral("month") << QDate(2023, 12, 31) << QDate(2023, 12, 1)
                              << QDate(2023, 12, 31);
    QTest::newRow("year") << QStringLiteral("year") << wednesday << QDate(2024, 1, 1) << QDate(2024, 12, 31);
}

void TestNumberFormat::dayIntervals()
{
    QFETCH(QString, kind);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // Any kind other than today, week and month falls through to the year interval.
    DayInterval interval;
    if (kind == QLatin1String("today"))
        interval = TodayInterval(today);
    else if (kind == QLatin1String("week"))
        interval = ThisWeekInterval(today);
    else if (kind == QLatin1String("month"))
        interval = ThisMonthInterval(today);
    else
        interval = ThisYearInterval(today);
    // Each interval covers whole days: it starts at midnight on the first day and ends at
    // 23:59:59.999 on the last, so the end is inclusive to the millisecond.
    QCOMPARE(interval.start, WallClockDateTime(first, QTime(0, 0)));
    QCOMPARE(interval.end, WallClockDateTime(last, QTime(23, 59, 59, 999)));
    if (kind == QLatin1String("week")) {
        QCOMPARE(interval.start.date().dayOfWeek(), int(Qt::Monday));
        QCOMPARE(interval.end.date().dayOfWeek(), int(Qt::Sunday));
    }
}

KALVORA_TEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_NumberFormat.moc"
