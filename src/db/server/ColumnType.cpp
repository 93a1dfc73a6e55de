#include "ColumnType.h"

#include "db/DatabaseError.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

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

[[noreturn]] void throwOverflow(const ColumnType &column, const QString &from)
{
    throw DatabaseError(u"Arithmetic overflow error converting "_s + from + u" to data type "_s + columnWords(column)
                        + u"."_s);
}

[[noreturn]] void throwTextConversion(const Parameter &value, const ColumnType &column)
{
    if (column.kind == ColumnType::Integer || column.kind == ColumnType::Bit)
        throw DatabaseError(u"Conversion failed when converting the "_s + typeWords(value.type) + u" value '"_s
                            + value.value.toString() + u"' to data type "_s + columnWords(column) + u"."_s);
    if (column.kind == ColumnType::DateTime)
        throw DatabaseError(u"Conversion failed when converting date and/or time from character string."_s);
    throw DatabaseError(u"Error converting data type "_s + typeWords(value.type) + u" to "_s + columnWords(column)
                        + u"."_s);
}

// A value counted in 10^-scale, from a double, rounded half away from zero.
bool scaledFromDouble(double value, int scale, qint64 &result)
{
    const double scaled = std::round(value * double(powerOfTen(scale)));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return false;
    result = qint64(scaled);
    return true;
}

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
    case ParameterType::Boolean:
        result = value.value.toLongLong();
        if (std::abs(result) > std::numeric_limits<qint64>::max() / powerOfTen(scale))
            throwOverflow(column, u"expression"_s);
        return result * powerOfTen(scale);
    case ParameterType::Currency: {
        const qint64 money = value.value.toLongLong();
        if (scale > 4 && std::abs(money) > std::numeric_limits<qint64>::max() / powerOfTen(scale - 4))
            throwOverflow(column, u"money"_s);
        return rescale(money, 4, scale);
    }
    case ParameterType::Float:
        if (!scaledFromDouble(value.value.toDouble(), scale, result))
            throwOverflow(column, u"float"_s);
        return result;
    case ParameterType::WideString:
    case ParameterType::String:
        if (!ParseScaledDecimal(value.value.toString().trimmed(), scale, result))
            throwTextConversion(value, column);
        return result;
    case ParameterType::DateTime:
    case ParameterType::Bytes:
        break;
    }
    throwNotAllowed(value, column);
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
        const double d = std::trunc(value.value.toDouble());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throwOverflow(column, u"float"_s);
        result = qint64(d);
        break;
    }
    case ParameterType::WideString:
    case ParameterType::String: {
        bool ok = false;
        result = value.value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throwTextConversion(value, column);
        break;
    }
    case ParameterType::DateTime:
    case ParameterType::Bytes:
        throwNotAllowed(value, column);
    }
    if (column.kind == ColumnType::Bit)
        return qint64(result != 0 ? 1 : 0);
    if (result < column.integerMinimum || result > column.integerMaximum)
        throwOverflow(column, u"expression"_s);
    return result;
}

StoredValue toDecimal(const Parameter &value, const ColumnType &column)
{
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
        dateTime = value.value.toDateTime();
        break;
    case ParameterType::WideString:
    case ParameterType::String: {
        const QString text = value.value.toString().trimmed();
        dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dateTime.isValid())
            dateTime = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!dateTime.isValid())
            throwTextConversion(value, column);
        break;
    }
    case ParameterType::Float: {
        // Days since 1900-01-01, as SQL Server reads a float.
        const double days = value.value.toDouble();
        const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
        dateTime = base.addMSecs(qint64(std::llround(days * 86400000.0)));
        break;
    }
    default:
        throwNotAllowed(value, column);
    }
    if (!dateTime.isValid())
        return {};
    if (dateTime.date().year() < 1753 || dateTime.date().year() > 9999)
        throw DatabaseError(u"The conversion of a "_s + typeWords(value.type)
                            + u" data type to a datetime data type resulted in an out-of-range value."_s);
    return DateTimeToStored(dateTime);
}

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
        return value.value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    case ParameterType::Boolean:
        return value.value.toBool() ? u"1"_s : u"0"_s;
    case ParameterType::Bytes:
        return QString::fromUtf8(value.value.toByteArray());
    }
    return {};
}

StoredValue toBinary(const Parameter &value, const ColumnType &column)
{
    if (value.type == ParameterType::Bytes)
        return value.value.toByteArray();
    throwNotAllowed(value, column);
}

} // namespace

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
    thread_local QHash<QString, ColumnType> cache;
    const auto cached = cache.constFind(declared);
    if (cached != cache.constEnd())
        return *cached;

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
    if (value.isNull())
        return {};
    switch (column.kind) {
    case ColumnType::Integer:
    case ColumnType::Bit:
        return toInteger(value, column);
    case ColumnType::Money:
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
            if (!ok)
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
    return ConvertWithoutColumn(value);
}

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
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime StoredToDateTime(qint64 milliseconds)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

bool ParseScaledDecimal(QStringView text, int scale, qint64 &result)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool anyDigit = false;
    bool afterPoint = false;
    int decimals = 0;
    bool roundUp = false;
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        anyDigit = true;
        if (afterPoint && decimals >= scale) {
            // Only the first digit beyond the scale decides the rounding.
            if (decimals == scale)
                roundUp = c.digitValue() >= 5;
            ++decimals;
            continue;
        }
        if (value > limit)
            return false;
        value = value * 10 + c.digitValue();
        if (afterPoint)
            ++decimals;
    }
    if (!anyDigit)
        return false;
    for (int d = std::min(decimals, scale); d < scale; ++d) {
        if (value > limit)
            return false;
        value *= 10;
    }
    if (roundUp)
        ++value;
    result = negative ? -value : value;
    return true;
}
