/*
 * Converts values between the program's stored forms and PostgreSQL's text forms. On reading,
 * columnTypeOf maps a result column's type OID and typmod to a ColumnType, and storedFromText or
 * appendStored turn a field's text into a stored value: an integer, a scaled integer for money and
 * decimals, a stored date-time, bytes or a string. On writing, parameterValue chooses the bytes
 * and type OID of a statement parameter, literal reuses it to write values into SQL text, and
 * declaration gives a column's type for CREATE TABLE. likePatternAsRegex rewrites a LIKE pattern,
 * compiled by TextCollation, as an anchored regular expression.
 */
#include "PostgresValues.h"

#include "clock/WallClock.h"
#include "db/DatabaseError.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/TextCollation.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace PostgresValues {

namespace {

ColumnType named(const QString &name, const QList<QString> &arguments = {})
{
    return ColumnType::fromTypeName(name, arguments);
}

// Example: -12345 at scale 2 gives magnitude 12345, divisor 100, integer part 123 and fraction 45,
// so "-123.45". -5 gives "-0.05" because the fraction is padded to two digits.
QString scaledText(qint64 value, int scale)
{
    if (scale == 0)
        return QString::number(value);
    const bool negative = value < 0;
    // Beyond the range of qint64 when negated: work on the unsigned value.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    quint64 divisor = 1;
    for (int i = 0; i < scale; ++i)
        divisor *= 10;
    const QString fraction = QString::number(magnitude % divisor).rightJustified(scale, u'0');
    return (negative ? u"-"_s : QString()) + QString::number(magnitude / divisor) + u'.' + fraction;
}

int digits(const char *text, int from, int count)
{
    // No check is made that the characters are digits; the caller's fixed ISO layout supplies
    // them.
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]", as PostgreSQL writes with DateStyle ISO.
qint64 storedDateTime(const char *text, int length)
{
    // Text shorter than YYYY-MM-DD yields the stored value 0.
    if (length < 10)
        return 0;
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    QTime time(0, 0);
    if (length >= 19) {
        int milliseconds = 0;
        // Only the first three fraction digits count, truncated: .5 gives 500 ms and .123456 gives
        // 123.
        if (length > 20 && text[19] == '.') {
            int scale = 100;
            for (int i = 20; i < length && i < 23; ++i, scale /= 10)
                milliseconds += (text[i] - '0') * scale;
        }
        time = QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2), milliseconds);
    }
    // The parsed date and time are taken as wall-clock time before conversion to the stored form.
    return DateTimeToStored(WallClockDateTime(date, time));
}

QString dateTimeText(qint64 stored)
{
    // Millisecond precision matches the timestamp(3) columns that declaration creates.
    return StoredToDateTime(stored).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

QByteArray textBytes(const QString &text)
{
    // PostgreSQL text cannot hold NUL, and UTF-8 cannot encode a lone surrogate, so both are
    // refused before conversion.
    if (text.contains(QChar(0)))
        throw DatabaseError(u"The text holds the character U+0000, which this server cannot store."_s);
    if (HasLoneSurrogate(text))
        throw DatabaseError(u"The text holds a lone UTF-16 surrogate, which this server cannot store."_s);
    return text.toUtf8();
}

QString quotedText(const QString &text)
{
    // Passing through textBytes applies the same refusals as parameters do; single quotes are then
    // doubled.
    QString quoted = QString::fromUtf8(textBytes(text));
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

void appendEscaped(QString &regex, char32_t c)
{
    // ASCII punctuation is escaped so that regex metacharacters such as . [ ] - ^ match literally.
    // Letters, digits, the space and every non-ASCII character are copied as they are.
    if (c < 128 && !QChar::isLetterOrNumber(c) && c != U' ')
        regex += u'\\';
    regex += QString::fromUcs4(&c, 1);
}

QString setAsRegex(const TextCollation::PatternElement &set)
{
    // Example: a negated set with ranges a..c and x..x gives [^a-cx].
    QString regex = set.negated ? u"[^"_s : u"["_s;
    for (const auto &[low, high] : set.ranges) {
        appendEscaped(regex, low);
        if (high != low) {
            regex += u'-';
            appendEscaped(regex, high);
        }
    }
    return regex + u']';
}

} // namespace

ColumnType columnTypeOf(unsigned oid, int typmod)
{
    switch (oid) {
    case BoolOid:
        return named(u"BIT"_s);
    case Int2Oid:
        return named(u"SMALLINT"_s);
    case Int4Oid:
        return named(u"INT"_s);
    case Int8Oid:
        return named(u"BIGINT"_s);
    case NumericOid: {
        // A typmod below 4 means a numeric with no declared precision, which is read as FLOAT.
        if (typmod < 4)
            return named(u"FLOAT"_s);
        // PostgreSQL's numeric typmod is ((precision << 16) | scale) + 4. Example: numeric(19,4)
        // has 1245192, giving precision 19 and scale 4, the declaration written for MONEY, so it
        // reads back as MONEY.
        const int precision = ((typmod - 4) >> 16) & 0xffff;
        const int scale = (typmod - 4) & 0xffff;
        if (precision == 19 && scale == 4)
            return named(u"MONEY"_s);
        return named(u"NUMERIC"_s, {QString::number(precision), QString::number(scale)});
    }
    case Float4Oid:
        return named(u"REAL"_s);
    case Float8Oid:
        return named(u"FLOAT"_s);
    case DateOid:
    case TimestampOid:
        return named(u"DATETIME"_s);
    case VarcharOid:
    case BpcharOid:
        // For varchar and bpchar the typmod is the length plus 4: varchar(50) has 54. With no
        // declared length the type reads as NTEXT.
        if (typmod > 4)
            return named(u"NVARCHAR"_s, {QString::number(typmod - 4)});
        return named(u"NTEXT"_s);
    case TextOid:
        return named(u"NTEXT"_s);
    case ByteaOid:
        return named(u"VARBINARY"_s, {u"MAX"_s});
    // Any other OID yields an empty ColumnType.
    default:
        return {};
    }
}

QString declaration(const ColumnType &type)
{
    // Every text declaration carries the program's collation, including the fallback for Unknown.
    const QString collate = u" COLLATE "_s + QString::fromLatin1(TextCollationName);
    switch (type.kind) {
    case ColumnType::Integer:
        if (type.name == u"BIGINT")
            return u"bigint"_s;
        if (type.name == u"TINYINT")
            return QString::fromLatin1(TinyIntTypeName);
        if (type.name == u"SMALLINT")
            return u"smallint"_s;
        return u"integer"_s;
    case ColumnType::Bit:
        return u"boolean"_s;
    case ColumnType::Money:
        return u"numeric(19,4)"_s;
    case ColumnType::Decimal:
        return u"numeric("_s + QString::number(type.precision) + u',' + QString::number(type.scale) + u')';
    case ColumnType::Float:
        return type.name == u"REAL" ? u"real"_s : u"double precision"_s;
    case ColumnType::DateTime:
        return u"timestamp(3)"_s;
    case ColumnType::Text:
        return (type.maxLength > 0 ? u"varchar("_s + QString::number(type.maxLength) + u')' : u"text"_s) + collate;
    case ColumnType::Binary:
        return u"bytea"_s;
    case ColumnType::Unknown:
        break;
    }
    return u"text"_s + collate;
}

QVariant storedFromText(const char *text, int length, unsigned oid, const ColumnType &type)
{
    switch (oid) {
    case BoolOid:
        // PostgreSQL writes booleans as t or f. Anything else, including empty text, reads as 0.
        return qint64(length > 0 && text[0] == 't' ? 1 : 0);
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        return QByteArray::fromRawData(text, length).toLongLong();
    case NumericOid:
        // ParseScaledDecimal fills a scaled integer from the text and the column's scale for money
        // and decimal columns; any other numeric becomes a double.
        if (type.kind == ColumnType::Money || type.kind == ColumnType::Decimal) {
            qint64 scaled = 0;
            ParseScaledDecimal(QString::fromLatin1(text, length), type.scale, scaled);
            return scaled;
        }
        return QByteArray::fromRawData(text, length).toDouble();
    case Float4Oid:
    case Float8Oid:
        return QByteArray::fromRawData(text, length).toDouble();
    case DateOid:
    case TimestampOid:
        return storedDateTime(text, length);
    case ByteaOid:
        // With bytea_output=hex set on each session, bytes arrive as \x followed by hex digits.
        // Text without that prefix is kept as raw bytes.
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
        return QByteArray(text, length);
    default:
        return QString::fromUtf8(text, length);
    }
}

void appendStored(const char *text, int length, unsigned oid, const ColumnType &type, ResultColumn &column)
{
    // Integers, date-times and text are appended directly without building a QVariant; every other
    // OID goes through storedFromText.
    switch (oid) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        column.appendInteger(QByteArrayView(text, length).toLongLong());
        break;
    case DateOid:
    case TimestampOid:
        column.appendInteger(storedDateTime(text, length));
        break;
    case VarcharOid:
    case BpcharOid:
    case TextOid:
        // PostgreSQL's UTF-8 is the stored form of valid text.
        column.appendStoredText(text, length);
        break;
    default:
        column.appendValue(storedFromText(text, length, oid, type));
        break;
    }
}

Value parameterValue(const QVariant &stored, const ColumnType &column)
{
    Value value;
    // Null and invalid variants both become SQL NULL, whatever the column.
    if (stored.isNull() || !stored.isValid()) {
        value.null = true;
        return value;
    }
    switch (column.kind) {
    case ColumnType::Money:
    case ColumnType::Decimal:
        // Scaled integers are written back as decimal text: 1234500 at scale 4 is sent as
        // 123.4500, typed numeric. Non-integer variants of these kinds fall through to the generic
        // switch below.
        if (stored.typeId() == QMetaType::LongLong) {
            value.bytes = scaledText(stored.toLongLong(), column.scale).toLatin1();
            value.oid = NumericOid;
            return value;
        }
        break;
    case ColumnType::DateTime:
        if (stored.typeId() == QMetaType::LongLong) {
            value.bytes = dateTimeText(stored.toLongLong()).toLatin1();
            value.oid = TimestampOid;
            return value;
        }
        break;
    case ColumnType::Bit:
        // Any nonzero value is true.
        value.bytes = stored.toLongLong() != 0 ? "t" : "f";
        value.oid = BoolOid;
        return value;
    default:
        break;
    }
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        value.bytes = QByteArray::number(stored.toLongLong());
        // OID 0 lets the server infer the type from the statement, so an integer column of any
        // width accepts the value; for other columns the value is sent as int8.
        value.oid = column.kind == ColumnType::Integer ? 0u : unsigned(Int8Oid);
        break;
    case QMetaType::Double:
        // Seventeen significant digits are enough to write any double so that it reads back
        // unchanged.
        value.bytes = QByteArray::number(stored.toDouble(), 'g', 17);
        value.oid = Float8Oid;
        break;
    case QMetaType::QByteArray:
        value.bytes = stored.toByteArray();
        value.oid = ByteaOid;
        value.binary = true;
        break;
    default:
        value.bytes = textBytes(stored.toString());
        // Text for a text column is left untyped so the server applies the column's own type;
        // elsewhere it is typed text.
        value.oid = column.kind == ColumnType::Text ? 0u : unsigned(TextOid);
        break;
    }
    return value;
}

QString literal(const QVariant &stored, const ColumnType &column)
{
    if (stored.isNull() || !stored.isValid())
        return u"NULL"_s;
    const Value value = parameterValue(stored, column);
    // Bytes are written as a hex bytea literal: bytes 0A 1B give '\x0a1b'::bytea.
    if (value.binary)
        return u"'\\x"_s + QString::fromLatin1(value.bytes.toHex()) + u"'::bytea"_s;
    // Strings are requoted from the original text, with single quotes doubled. Every other value's
    // parameter bytes are quoted as they are, e.g. 't' for a true bit or '123.4500' for a decimal.
    if (stored.typeId() == QMetaType::QString)
        return quotedText(stored.toString());
    return u'\'' + QString::fromLatin1(value.bytes) + u'\'';
}

QString likePatternAsRegex(QStringView pattern)
{
    // The regex is anchored at both ends because LIKE must match the whole value: elements Literal
    // a, One, Literal c, Any give ^a.c.*$.
    QString regex = u"^"_s;
    for (const TextCollation::PatternElement &element : TextCollation::compileLike(pattern)) {
        switch (element.kind) {
        case TextCollation::PatternElement::Any:
            regex += u".*"_s;
            break;
        case TextCollation::PatternElement::One:
            regex += u'.';
            break;
        case TextCollation::PatternElement::Literal:
            appendEscaped(regex, element.literal);
            break;
        case TextCollation::PatternElement::Set:
            regex += setAsRegex(element);
            break;
        }
    }
    return regex + u'$';
}

} // namespace PostgresValues
