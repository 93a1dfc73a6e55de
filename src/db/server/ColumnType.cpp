/*
 * Converts parameter values and number literals into the SQLite stored forms of SQL Server column
 * types, and reads declared type names into ColumnType. Errors are thrown as DatabaseError or
 * ConversionOverflow with SQL Server's message texts. ConvertForColumn dispatches on the column
 * kind to helpers such as toInteger, toScaled and toDateTime, which then dispatch on the parameter
 * type; an Unknown column falls back to ConvertWithoutColumn. MONEY and DECIMAL are held as exact
 * 64-bit counts of 10^-scale, built by ReadScaledDecimal from text or by rescaling and rounding
 * from other types.
 */
#include "ColumnType.h"

#include "SqlTokenizer.h"
#include "clock/WallClock.h"
#include "db/DatabaseError.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The result fits qint64 only for exponents up to 18; decimalType keeps precision, and so scale,
// within that.
qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

ColumnType integerType(const QString &name, qint64 minimum, qint64 maximum)
{
    ColumnType type;
    type.kind = ColumnType::Integer;
    type.name = name;
    type.integerMinimum = minimum;
    type.integerMaximum = maximum;
    return type;
}

// With no arguments the default length applies and the name stays bare, so VARCHAR gives maxLength
// 1 and name VARCHAR. VARCHAR(MAX) gives -1 and the name VARCHAR(-1). A zero, negative or
// non-numeric length gives an Unknown type.
ColumnType lengthType(ColumnType::Kind kind, const QString &name, const QList<QString> &arguments, int defaultLength)
{
    ColumnType type;
    type.kind = kind;
    type.maxLength = defaultLength;
    if (!arguments.isEmpty()) {
        // MAX is kept as -1: SQLite's declared types take only numbers.
        if (arguments.first().compare(u"MAX", Qt::CaseInsensitive) == 0 || arguments.first() == u"-1") {
            type.maxLength = -1;
        } else {
            bool ok = false;
            type.maxLength = arguments.first().toInt(&ok);
            if (!ok || type.maxLength <= 0)
                return ColumnType{};
        }
    }
    type.name = arguments.isEmpty() ? name : name + u'(' + QString::number(type.maxLength) + u')';
    return type;
}

// Precision defaults to 18 and scale to 0, so DECIMAL alone reads as DECIMAL(18,0). A precision
// that is not a number reads as 0 and fails the check. Precision above 18 is refused so that every
// value fits a qint64 count.
ColumnType decimalType(const QString &name, const QList<QString> &arguments)
{
    ColumnType type;
    type.kind = ColumnType::Decimal;
    type.precision = arguments.size() > 0 ? arguments.at(0).toInt() : 18;
    type.scale = arguments.size() > 1 ? arguments.at(1).toInt() : 0;
    if (type.precision < 1 || type.precision > 18 || type.scale < 0 || type.scale > type.precision)
        return ColumnType{};
    type.name = name + u'(' + QString::number(type.precision) + u',' + QString::number(type.scale) + u')';
    return type;
}

// SQL Server's name for a parameter's type, as it appears in error messages.
QString typeWords(ParameterType type)
{
    switch (type) {
    case ParameterType::WideString:
        return u"nvarchar"_s;
    case ParameterType::String:
        return u"varchar"_s;
    case ParameterType::Integer:
        return u"int"_s;
    case ParameterType::Float:
        return u"float"_s;
    case ParameterType::Currency:
        return u"money"_s;
    case ParameterType::DateTime:
        return u"datetime"_s;
    case ParameterType::Boolean:
        return u"bit"_s;
    case ParameterType::Bytes:
        return u"varbinary"_s;
    }
    return {};
}

// Integer columns keep their declared name (e.g. smallint), while every text kind reads as
// nvarchar and every binary kind as varbinary; Unknown reads as sql_variant.
QString columnWords(const ColumnType &column)
{
    switch (column.kind) {
    case ColumnType::Integer:
        return column.name.toLower();
    case ColumnType::Bit:
        return u"bit"_s;
    case ColumnType::Money:
        return u"money"_s;
    case ColumnType::Decimal:
        return u"numeric"_s;
    case ColumnType::Float:
        return u"float"_s;
    case ColumnType::DateTime:
        return u"datetime"_s;
    case ColumnType::Text:
        return u"nvarchar"_s;
    case ColumnType::Binary:
        return u"varbinary"_s;
    case ColumnType::Unknown:
        break;
    }
    return u"sql_variant"_s;
}

[[noreturn]] void throwNotAllowed(const Parameter &value, const ColumnType &column)
{
    throw DatabaseError(u"Implicit conversion from data type "_s + typeWords(value.type) + u" to "_s
                        + columnWords(column) + u" is not allowed. Use the CONVERT function to run this query."_s);
}

// `from` names the source type in the message, such as float, money or expression; the
// ConversionOverflow type lets callers tell range errors from other failures.
[[noreturn]] void throwOverflow(const ColumnType &column, const QString &from)
{
    throw ConversionOverflow(u"Arithmetic overflow error converting "_s + from + u" to data type "_s
                             + columnWords(column) + u"."_s);
}

[[noreturn]] void throwDateTimeOverflow()
{
    throw ConversionOverflow(u"Arithmetic overflow error converting expression to data type datetime."_s);
}

// Picks SQL Server's wording by target kind: integers and BIT quote the text, DATETIME has a fixed
// message, and every other kind uses the generic one.
[[noreturn]] void throwTextConversion(const Parameter &value, const ColumnType &column)
{
    if (column.kind == ColumnType::Integer || column.kind == ColumnType::Bit)
        throw DatabaseError(u"Conversion failed when converting the "_s + typeWords(value.type) + u" value '"_s
                            + QuotedInMessage(value.value.toString()) + u"' to data type "_s + columnWords(column)
                            + u"."_s);
    if (column.kind == ColumnType::DateTime)
        throw DatabaseError(u"Conversion failed when converting date and/or time from character string."_s);
    throw DatabaseError(u"Error converting data type "_s + typeWords(value.type) + u" to "_s + columnWords(column)
                        + u"."_s);
}

// A value counted in 10^-scale, from a double, rounded half away from zero.
bool scaledFromDouble(double value, int scale, qint64 &result)
{
    // std::round rounds half away from zero, so 2.5 at scale 0 gives 3 and -2.5 gives -3.
    // Magnitudes of 9.2e18 or more (just under 2^63) are refused so that the cast to qint64 stays
    // in range.
    const double scaled = std::round(value * double(powerOfTen(scale)));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return false;
    result = qint64(scaled);
    return true;
}

// Scaling up multiplies without a check, so callers bound the value first. Scaling down rounds
// half away from zero: 12345 from scale 4 to 2 has remainder 45, 90 < 100, giving 123. For -12355,
// the quotient is -123 with remainder -55; since 110 >= 100, the result is -124.
qint64 rescale(qint64 value, int fromScale, int toScale)
{
    if (toScale >= fromScale)
        return value * powerOfTen(toScale - fromScale);
    const qint64 divisor = powerOfTen(fromScale - toScale);
    const qint64 quotient = value / divisor;
    const qint64 remainder = value % divisor;
    if (2 * std::abs(remainder) >= divisor)
        return quotient + (value < 0 ? -1 : 1);
    return quotient;
}

// The value as an exact count of 10^-scale, or throws.
qint64 toScaled(const Parameter &value, const ColumnType &column, int scale)
{
    qint64 result = 0;
    switch (value.type) {
    case ParameterType::Integer:
    case ParameterType::Boolean: {
        result = value.value.toLongLong();
        // Whole values must stay within max/10^scale before multiplying; at scale 4 the bound is
        // 922337203685477.
        const qint64 limit = std::numeric_limits<qint64>::max() / powerOfTen(scale);
        if (result > limit || result < -limit)
            throwOverflow(column, u"expression"_s);
        return result * powerOfTen(scale);
    }
    case ParameterType::Currency: {
        const qint64 money = value.value.toLongLong();
        // MONEY is already in ten-thousandths, so only scales above 4 multiply and need this
        // bound; smaller scales divide and round in rescale.
        const qint64 limit = scale > 4 ? std::numeric_limits<qint64>::max() / powerOfTen(scale - 4) : 0;
        if (scale > 4 && (money > limit || money < -limit))
            throwOverflow(column, u"money"_s);
        return rescale(money, 4, scale);
    }
    case ParameterType::Float:
        if (!scaledFromDouble(value.value.toDouble(), scale, result))
            throwOverflow(column, u"float"_s);
        return result;
    case ParameterType::WideString:
    case ParameterType::String:
        // Text is read exactly in decimal rather than through double, so long fractions keep their
        // digits. A number too large overflows; malformed text falls through to the conversion
        // error.
        switch (ReadScaledDecimal(value.value.toString().trimmed(), scale, result)) {
        case DecimalText::Valid:
            return result;
        case DecimalText::TooLarge:
            throwOverflow(column, u"expression"_s);
        case DecimalText::Malformed:
            break;
        }
        throwTextConversion(value, column);
    case ParameterType::DateTime:
    case ParameterType::Bytes:
        break;
    }
    throwNotAllowed(value, column);
}

// Accepts one optional sign followed by at least one ASCII digit and nothing else. It tells a
// numeric text too large for qint64 apart from text that is not a number.
bool isSignedDigits(QStringView text)
{
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

StoredValue toInteger(const Parameter &value, const ColumnType &column)
{
    qint64 result = 0;
    switch (value.type) {
    case ParameterType::Integer:
    case ParameterType::Boolean:
        result = value.value.toLongLong();
        break;
    case ParameterType::Currency:
        result = value.value.toLongLong() / 10000; // truncated, as SQL Server does
        break;
    case ParameterType::Float: {
        // A float is truncated toward zero, so -2.7 becomes -2; non-finite values and magnitudes
        // of 9.2e18 or more overflow.
        const double d = std::trunc(value.value.toDouble());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throwOverflow(column, u"float"_s);
        result = qint64(d);
        break;
    }
    case ParameterType::WideString:
    case ParameterType::String: {
        const QString text = value.value.toString().trimmed();
        // A text of digits that toLongLong still rejects lies beyond qint64 and reports SQL
        // Server's integer overflow; any other character gives the conversion error instead.
        bool ok = isSignedDigits(text);
        result = ok ? text.toLongLong(&ok) : 0;
        if (!ok && isSignedDigits(text))
            throw ConversionOverflow(u"The conversion of the "_s + typeWords(value.type) + u" value '"_s
                                     + QuotedInMessage(text) + u"' overflowed an "_s + columnWords(column)
                                     + u" column. Use a larger integer column."_s);
        if (!ok)
            throwTextConversion(value, column);
        break;
    }
    case ParameterType::DateTime:
    case ParameterType::Bytes:
        throwNotAllowed(value, column);
    }
    // BIT maps any nonzero value to 1 without a range check, so 5, -1 and '300' all store 1. Other
    // integer kinds are checked against their bounds, so 300 into TINYINT overflows.
    if (column.kind == ColumnType::Bit)
        return qint64(result != 0 ? 1 : 0);
    if (result < column.integerMinimum || result > column.integerMaximum)
        throwOverflow(column, u"expression"_s);
    return result;
}

StoredValue toDecimal(const Parameter &value, const ColumnType &column)
{
    // The scaled count must have fewer digits than the precision. NUMERIC(5,2) takes at most 99999
    // hundredths, so 999.99 fits, while 1000 (100000) overflows.
    const qint64 scaled = toScaled(value, column, column.scale);
    if (std::abs(scaled) >= powerOfTen(column.precision))
        throwOverflow(column, value.type == ParameterType::Float ? u"float"_s : u"expression"_s);
    return scaled;
}

StoredValue toDateTime(const Parameter &value, const ColumnType &column)
{
    QDateTime dateTime;
    switch (value.type) {
    case ParameterType::DateTime:
        dateTime = AsWallClock(value.value.toDateTime());
        break;
    case ParameterType::WideString:
    case ParameterType::String:
        dateTime = ParseDateTimeText(value.value.toString().trimmed());
        if (!dateTime.isValid())
            throwTextConversion(value, column);
        break;
    case ParameterType::Float: {
        // Days since 1900-01-01, as SQL Server reads a float; DATETIME holds
        // 1753-01-01 to 9999-12-31.
        const double days = value.value.toDouble();
        if (!std::isfinite(days) || days < -53690.0 || days >= 2958464.0)
            throwDateTimeOverflow();
        const QDateTime base = WallClockDateTime(QDate(1900, 1, 1));
        // Milliseconds are rounded to the nearest one, so 1.5 days gives 1900-01-02 12:00.
        dateTime = base.addMSecs(qint64(std::llround(days * 86400000.0)));
        break;
    }
    default:
        throwNotAllowed(value, column);
    }
    // An invalid result here stores null rather than throwing.
    if (!dateTime.isValid())
        return {};
    // Text and date-time parameters can carry years outside DATETIME's 1753 to 9999, so the range
    // is checked after any conversion.
    if (dateTime.date().year() < 1753 || dateTime.date().year() > 9999)
        throw DatabaseError(u"The conversion of a "_s + typeWords(value.type)
                            + u" data type to a datetime data type resulted in an out-of-range value."_s);
    return DateTimeToStored(dateTime);
}

// Every parameter type has a text form, and ConvertForColumn refuses Bytes before calling this.
// MONEY shows two decimals, so 123456 ten-thousandths gives 12.35; floats keep 15 significant
// digits.
StoredValue toText(const Parameter &value)
{
    switch (value.type) {
    case ParameterType::WideString:
    case ParameterType::String:
        return value.value.toString();
    case ParameterType::Integer:
        return QString::number(value.value.toLongLong());
    case ParameterType::Float:
        return QString::number(value.value.toDouble(), 'g', 15);
    case ParameterType::Currency: {
        const qint64 money = value.value.toLongLong();
        return QString::number(double(money) / 10000.0, 'f', 2);
    }
    case ParameterType::DateTime:
        return AsWallClock(value.value.toDateTime()).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    case ParameterType::Boolean:
        return value.value.toBool() ? u"1"_s : u"0"_s;
    case ParameterType::Bytes:
        return QString::fromUtf8(value.value.toByteArray());
    }
    return {};
}

StoredValue toBinary(const Parameter &value, const ColumnType &column)
{
    // A binary column accepts a Bytes parameter and refuses every other type.
    if (value.type == ParameterType::Bytes)
        return value.value.toByteArray();
    throwNotAllowed(value, column);
}

} // namespace

// Matching is case-insensitive through the upper-cased copy, and INTEGER is named INT. SMALLMONEY,
// REAL, DATE and TEXT share the handling of MONEY, FLOAT, DATETIME and Text respectively;
// SMALLMONEY takes MONEY's scale 4. Arguments matter only for the length and decimal types.
ColumnType ColumnType::fromTypeName(const QString &baseName, const QList<QString> &arguments)
{
    const QString name = baseName.toUpper();
    if (name == u"INT" || name == u"INTEGER")
        return integerType(u"INT"_s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (name == u"BIGINT")
        return integerType(name, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (name == u"SMALLINT")
        return integerType(name, -32768, 32767);
    if (name == u"TINYINT")
        return integerType(name, 0, 255);
    if (name == u"BIT") {
        ColumnType type;
        type.kind = Bit;
        type.name = name;
        return type;
    }
    if (name == u"MONEY" || name == u"SMALLMONEY") {
        ColumnType type;
        type.kind = Money;
        type.name = name;
        type.scale = 4;
        type.precision = 19;
        return type;
    }
    if (name == u"NUMERIC" || name == u"DECIMAL")
        return decimalType(name, arguments);
    if (name == u"FLOAT" || name == u"REAL") {
        ColumnType type;
        type.kind = Float;
        type.name = name;
        return type;
    }
    if (name == u"DATETIME" || name == u"DATETIME2" || name == u"SMALLDATETIME" || name == u"DATE") {
        ColumnType type;
        type.kind = DateTime;
        type.name = name;
        return type;
    }
    if (name == u"NVARCHAR" || name == u"VARCHAR" || name == u"NCHAR" || name == u"CHAR")
        return lengthType(Text, name, arguments, 1);
    if (name == u"NTEXT" || name == u"TEXT") {
        ColumnType type;
        type.kind = Text;
        type.name = name;
        return type;
    }
    if (name == u"VARBINARY" || name == u"BINARY")
        return lengthType(Binary, name, arguments, 1);
    if (name == u"IMAGE") {
        ColumnType type;
        type.kind = Binary;
        type.name = name;
        return type;
    }
    return ColumnType{};
}

ColumnType ColumnType::fromDeclared(const QString &declared)
{
    // Results are memoized per thread, keyed by the exact declared text; Unknown results are
    // cached too, so repeated lookups skip the regex.
    thread_local QHash<QString, ColumnType> cache;
    const auto cached = cache.constFind(declared);
    if (cached != cache.constEnd())
        return *cached;

    // Accepts one word with an optional parenthesized list: ' NUMERIC ( 8, 3 ) ' gives NUMERIC
    // with arguments 8 and 3. Two words such as DOUBLE PRECISION do not match and stay Unknown.
    static const QRegularExpression pattern(u"^\\s*([A-Za-z0-9_]+)\\s*(?:\\(([^)]*)\\))?\\s*$"_s);
    ColumnType type;
    const QRegularExpressionMatch match = pattern.match(declared);
    if (match.hasMatch()) {
        QList<QString> arguments;
        if (match.hasCaptured(2)) {
            for (const QString &argument : match.captured(2).split(u','))
                arguments.append(argument.trimmed());
        }
        type = fromTypeName(match.captured(1), arguments);
        // The server declares identity columns as SQLite's INTEGER.
        if (match.captured(1).compare(u"INTEGER", Qt::CaseInsensitive) == 0)
            type.identity = true;
    }
    cache.insert(declared, type);
    return type;
}

StoredValue ConvertForColumn(const Parameter &value, const ColumnType &column)
{
    // A null parameter stores null for every column kind before any type rule applies.
    if (value.isNull())
        return {};
    switch (column.kind) {
    case ColumnType::Integer:
    case ColumnType::Bit:
        return toInteger(value, column);
    case ColumnType::Money:
        // MONEY uses the exact scaled path with scale 4; unlike DECIMAL, it has no precision bound
        // beyond the qint64 range.
        return toScaled(value, column, 4);
    case ColumnType::Decimal:
        return toDecimal(value, column);
    case ColumnType::Float:
        if (value.type == ParameterType::Currency)
            return double(value.value.toLongLong()) / 10000.0;
        if (value.type == ParameterType::DateTime || value.type == ParameterType::Bytes)
            throwNotAllowed(value, column);
        if (value.type == ParameterType::WideString || value.type == ParameterType::String) {
            bool ok = false;
            const double d = value.value.toString().trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throwTextConversion(value, column);
            return d;
        }
        return value.value.toDouble();
    case ColumnType::DateTime:
        return toDateTime(value, column);
    case ColumnType::Text:
        if (value.type == ParameterType::Bytes)
            throwNotAllowed(value, column);
        return toText(value);
    case ColumnType::Binary:
        return toBinary(value, column);
    case ColumnType::Unknown:
        break;
    }
    // An Unknown column stores the value as the parameter gives it.
    return ConvertWithoutColumn(value);
}

// The natural stored form of each type without range checks: MONEY becomes a double of whole units
// and Boolean becomes 0 or 1.
StoredValue ConvertWithoutColumn(const Parameter &value)
{
    if (value.isNull())
        return {};
    switch (value.type) {
    case ParameterType::WideString:
    case ParameterType::String:
        return value.value.toString();
    case ParameterType::Integer:
        return value.value.toLongLong();
    case ParameterType::Float:
        return value.value.toDouble();
    case ParameterType::Currency:
        return double(value.value.toLongLong()) / 10000.0;
    case ParameterType::DateTime:
        return DateTimeToStored(value.value.toDateTime());
    case ParameterType::Boolean:
        return qint64(value.value.toBool() ? 1 : 0);
    case ParameterType::Bytes:
        return value.value.toByteArray();
    }
    return {};
}

qint64 DateTimeToStored(const QDateTime &value)
{
    return AsWallClock(value).toMSecsSinceEpoch();
}

QDateTime StoredToDateTime(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, WallClockSpec);
}

DecimalText ReadScaledDecimal(QStringView text, int scale, qint64 &result)
{
    // Digits accumulate into one unsigned count. Digits up to `scale` decimals are appended, later
    // ones only set roundUp, and missing decimals are padded with zeros. For '-1.2351' at scale 2,
    // the count reaches 123, the third decimal 5 sets roundUp, the count becomes 124, and the
    // result is -124.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude may reach 2^63 for a negative value (MONEY's minimum).
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    bool anyDigit = false;
    bool afterPoint = false;
    bool tooLarge = false;
    int decimals = 0;
    bool roundUp = false;
    quint64 value = 0;
    // Flags overflow instead of wrapping: value*10+digit must stay at or below limit.
    const auto append = [&](quint64 digit) {
        if (value > (limit - digit) / 10)
            tooLarge = true;
        else
            value = value * 10 + digit;
    };
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        // Any other character, a second point, a space or an exponent makes the text malformed; an
        // empty text, a lone sign or a lone '.' has no digit and is malformed too.
        if (c < u'0' || c > u'9')
            return DecimalText::Malformed;
        anyDigit = true;
        const quint64 digit = quint64(c.unicode() - u'0');
        if (afterPoint && decimals >= scale) {
            // Only the first digit beyond the scale decides the rounding.
            if (decimals == scale)
                roundUp = digit >= 5;
            ++decimals;
            continue;
        }
        append(digit);
        if (afterPoint)
            ++decimals;
    }
    if (!anyDigit)
        return DecimalText::Malformed;
    // Pads to exactly `scale` decimals, so '7' at scale 4 becomes 70000.
    for (int d = std::min(decimals, scale); d < scale; ++d)
        append(0);
    if (roundUp) {
        if (value >= limit)
            tooLarge = true;
        else
            ++value;
    }
    if (tooLarge)
        return DecimalText::TooLarge;
    // 0 - value wraps in unsigned arithmetic, and the cast gives the negative value, including
    // qint64's minimum for a magnitude of 2^63.
    result = negative ? qint64(0 - value) : qint64(value);
    return DecimalText::Valid;
}

bool ParseScaledDecimal(QStringView text, int scale, qint64 &result)
{
    return ReadScaledDecimal(text, scale, result) == DecimalText::Valid;
}

QDateTime ParseDateTimeText(QStringView text)
{
    static const QRegularExpression pattern(
        u"^(\\d{4})-?(\\d{2})-?(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{0,9}))?)?)?$"_s);
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return {};
    // Either both dashes or none ("2024-01-01" or "20240101").
    const bool dashes = text.size() > 4 && text[4] == u'-';
    if (dashes != (text.size() > 7 && text[7] == u'-'))
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int hour = 0, minute = 0, second = 0;
    qint64 milliseconds = 0;
    if (match.hasCaptured(4)) {
        hour = match.captured(4).toInt();
        minute = match.captured(5).toInt();
        second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
        // '.5' gives 500 ms and '.12345' gives (1234+5)/10 = 123 ms. '.9996' gives 1000 ms, which
        // addMSecs carries into the next second.
        const QString fraction = match.captured(7);
        // Milliseconds, rounded by the fourth digit.
        milliseconds = (fraction.left(4).leftJustified(4, u'0').toInt() + 5) / 10;
    }
    // Hour 24, minute 60 and dates such as February 30 are invalid in QTime or QDate, so they
    // yield an invalid result.
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return WallClockDateTime(date, time).addMSecs(milliseconds);
}

StoredValue ConvertNumberLiteral(const QString &text, const ColumnType &column)
{
    // A literal with an exponent is a float in SQL Server, so it converts as a float parameter for
    // every column kind.
    const bool exponent = text.contains(u'e', Qt::CaseInsensitive);
    const bool point = text.contains(u'.');
    const double approximate = text.toDouble();
    // A literal that the double range cannot hold is refused before any column rule, even for
    // exact kinds.
    if (!std::isfinite(approximate))
        throw DatabaseError(u"The floating point value '"_s + QuotedInMessage(text)
                            + u"' is out of the range of computer representation (8 bytes)."_s);
    if (exponent)
        return ConvertForColumn(Parameter::floating(QString(), approximate), column);
    switch (column.kind) {
    case ColumnType::Integer:
    case ColumnType::Bit: {
        // A decimal literal loses its fraction, as numeric to int does.
        const QString whole = point ? text.left(text.indexOf(u'.')) : text;
        bool ok = false;
        // '.5' leaves an empty whole part and reads as 0; a whole part beyond qint64 overflows,
        // reported as numeric when the literal had a point.
        const qint64 value = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
        if (!whole.isEmpty() && !ok)
            throwOverflow(column, point ? u"numeric"_s : u"expression"_s);
        return ConvertForColumn(Parameter{QString(), ParameterType::Integer, value}, column);
    }
    case ColumnType::Money:
    case ColumnType::Decimal: {
        qint64 scaled = 0;
        // MONEY and DECIMAL read the digits exactly at the column's scale, and DECIMAL also checks
        // its precision. For example, 123.456 into NUMERIC(4,2) rounds to 12346 hundredths, which
        // has five digits and overflows.
        if (ReadScaledDecimal(text, column.scale, scaled) != DecimalText::Valid
            || (column.kind == ColumnType::Decimal && std::abs(scaled) >= powerOfTen(column.precision)))
            throwOverflow(column, u"numeric"_s);
        return scaled;
    }
    case ColumnType::Float:
        return approximate;
    case ColumnType::Text:
        return text;
    case ColumnType::DateTime:
        // A DATETIME literal with a point counts days as a float. A whole number goes on below as
        // an integer parameter, which toDateTime refuses.
        if (point)
            return ConvertForColumn(Parameter::floating(QString(), approximate), column);
        break;
    case ColumnType::Binary:
    case ColumnType::Unknown:
        break;
    }
    if (column.kind == ColumnType::Unknown)
        return NumberLiteralWithoutColumn(text);
    // Binary columns and DATETIME without a point get an integer parameter when the text fits
    // qint64, else a float; ConvertForColumn then applies that kind's rules.
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    return ConvertForColumn(ok ? Parameter{QString(), ParameterType::Integer, integer}
                               : Parameter::floating(QString(), approximate),
                            column);
}

StoredValue NumberLiteralWithoutColumn(const QString &text)
{
    // Integers that fit qint64 stay exact; anything else, such as '1.5' or a very long integer,
    // becomes a double.
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    return text.toDouble();
}

std::optional<double> NumericValue(const Parameter &value)
{
    // Date-times and bytes have no numeric value, and text must parse fully as a double after
    // trimming.
    switch (value.type) {
    case ParameterType::Integer:
    case ParameterType::Boolean:
        return double(value.value.toLongLong());
    case ParameterType::Float:
        return value.value.toDouble();
    case ParameterType::Currency:
        return double(value.value.toLongLong()) / 10000.0;
    case ParameterType::WideString:
    case ParameterType::String: {
        bool ok = false;
        const double d = value.value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    case ParameterType::DateTime:
    case ParameterType::Bytes:
        break;
    }
    return std::nullopt;
}

StoredValue ComparableOutOfRange(double value, const ColumnType &column)
{
    // MONEY and DECIMAL store counts of 10^-scale, so the value is multiplied to match. For
    // example, 1e20 against NUMERIC(18,2) becomes 1e22 and compares above every stored count; it
    // stays a double because it need not fit qint64.
    switch (column.kind) {
    case ColumnType::Money:
    case ColumnType::Decimal:
        return value * double(powerOfTen(column.scale));
    default:
        return value;
    }
}

void CheckFitsColumn(const StoredValue &value, const ColumnType &column)
{
    // Nothing is checked for unlimited (-1) columns or null values. Only a Text column holding a
    // QString or a Binary column holding a QByteArray is measured, so 'abcd' into NVARCHAR(3)
    // throws.
    if (column.maxLength <= 0 || value.isNull())
        return;
    qsizetype length = -1;
    if (column.kind == ColumnType::Text && value.typeId() == QMetaType::QString)
        length = value.toString().size(); // UTF-16 code units, as SQL Server counts
    else if (column.kind == ColumnType::Binary && value.typeId() == QMetaType::QByteArray)
        length = value.toByteArray().size();
    if (length > column.maxLength)
        throw DatabaseError(u"String or binary data would be truncated."_s);
}

void CheckParameterValue(const Parameter &value, int position)
{
    // Only a non-null float that is NaN or infinite fails. The message carries the position and
    // name as SQL Server words it.
    if (value.type != ParameterType::Float || value.isNull() || std::isfinite(value.value.toDouble()))
        return;
    throw DatabaseError(u"The incoming tabular data stream (TDS) remote procedure call (RPC) protocol stream is "
                        "incorrect. Parameter "_s
                        + QString::number(position) + u" (\":"_s + QuotedInMessage(value.name)
                        + u"\"): The supplied value is not a valid instance of data type float. Check the source "
                          "data for invalid values."_s);
}

bool HasLoneSurrogate(QStringView text)
{
    // A high surrogate followed by a low one is skipped as a pair. A low surrogate first, or a
    // high one at the end or before a non-low, counts as lone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}
