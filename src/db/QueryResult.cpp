/*
 * Reads a fetched result set. QueryResult is a cursor over rows held in a shared ResultSet; each
 * field it hands out is a FieldValue that wraps a ResultValue (the shared rows plus a column and a
 * row) and converts it by the server's declared column type first and the cell's stored kind
 * second. FieldTexts and ResultRowTexts produce the list display texts for many rows straight from
 * the columns, caching date and time texts. ReleaseResultInBackground hands large results to the
 * global thread pool to be freed there.
 */
#include "QueryResult.h"

#include "DatabaseError.h"
#include "money/Money.h"
#include "money/NumberFormat.h"

#include <QLocale>
#include <QThreadPool>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int moneyDecimals = 4; // Money::Scale is 10^4

// Multiplies by ten `exponent` times, so powerOfTen(2) is 100 and any exponent of 0 or below gives
// 1.
qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

} // namespace

// Shares ownership of the rows, so a value stays readable after the QueryResult that made it has
// moved on or gone.
ResultValue::ResultValue(std::shared_ptr<const ResultSet> rows, int column, qsizetype row)
    : m_rows(std::move(rows)), m_column(column), m_row(row)
{
}

// Goes by the kind stored in this row's cell, not by the column's declared type; NULL and any
// other kind give UnknownType.
int ResultValue::typeId() const
{
    switch (kind()) {
    case ResultColumn::Kind::Integer:
        return QMetaType::LongLong;
    case ResultColumn::Kind::Float:
        return QMetaType::Double;
    case ResultColumn::Kind::Text:
        return QMetaType::QString;
    case ResultColumn::Kind::Bytes:
        return QMetaType::QByteArray;
    default:
        return QMetaType::UnknownType;
    }
}

qint64 ResultValue::toLongLong() const
{
    // Integer cells are read directly; any other kind goes through the QVariant conversion.
    return kind() == ResultColumn::Kind::Integer ? column().integer(m_row) : variant().toLongLong();
}

double ResultValue::toDouble() const
{
    // Both Float and Integer cells are read through the column's real accessor.
    const ResultColumn::Kind stored = kind();
    if (stored == ResultColumn::Kind::Float || stored == ResultColumn::Kind::Integer)
        return column().real(m_row);
    return variant().toDouble();
}

QString ResultValue::toString() const
{
    return kind() == ResultColumn::Kind::Text ? column().text(m_row) : variant().toString();
}

QByteArray ResultValue::toByteArray() const
{
    return kind() == ResultColumn::Kind::Bytes ? column().storedBytes(m_row).toByteArray() : variant().toByteArray();
}

FieldValue::FieldValue(ResultValue value, const ColumnType &type, const QString &name)
    : m_value(std::move(value)), m_type(type), m_name(name)
{
}

bool FieldValue::isNull() const
{
    // ResultValue::isValid always returns true, so this comes down to the stored kind being Null.
    return m_value.isNull() || !m_value.isValid();
}

void FieldValue::throwNotConvertible(const QString &what) const
{
    throw DatabaseError(u"The value of field '"_s + m_name + u"' cannot be read as "_s + what + u"."_s);
}

// The declared type is tried first: DECIMAL(10,2) holding 1449 has scale 2, is multiplied by 10^2
// into 144900 ten-thousandths and shows as 14.49. A scale above 4, such as 1234567 at scale 6, is
// divided into 1.234567 as a double. Other types fall to the stored kind.
QString FieldValue::asText() const
{
    if (isNull())
        return {};
    const QLocale locale;
    switch (m_type.kind) {
    case ColumnType::Bit:
        return m_value.toLongLong() != 0 ? u"True"_s : u"False"_s;
    case ColumnType::Money:
    case ColumnType::Decimal:
        // Money's four decimals hold the program's scales exactly.
        if (m_type.scale <= moneyDecimals) {
            return Money::fromTenThousandths(m_value.toLongLong() * powerOfTen(moneyDecimals - m_type.scale))
                .toString(locale);
        }
        return FormatFloatGeneral(double(m_value.toLongLong()) / double(powerOfTen(m_type.scale)), locale);
    case ColumnType::DateTime:
        return FormatDateTimeShort(asDateTime(), locale);
    case ColumnType::Binary:
        return QString::fromLatin1(m_value.toByteArray());
    default:
        break;
    }
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(m_value.toLongLong());
    case QMetaType::Double:
        return FormatFloatGeneral(m_value.toDouble(), locale);
    case QMetaType::QByteArray:
        return QString::fromLatin1(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

qint32 FieldValue::asInteger() const
{
    if (isNull())
        return 0;
    double number = 0;
    // Money and Decimal are scaled to a double and rounded below: 1250 at scale 2 is 12.5, which
    // std::round takes to 13. DateTime and Binary throw.
    switch (m_type.kind) {
    case ColumnType::Money:
    case ColumnType::Decimal:
        number = double(m_value.toLongLong()) / double(powerOfTen(m_type.scale));
        break;
    case ColumnType::DateTime:
    case ColumnType::Binary:
        // throwNotConvertible never returns, so nothing falls through into default.
        throwNotConvertible(u"an integer"_s);
    default:
        if (m_value.typeId() == QMetaType::LongLong) {
            const qint64 value = m_value.toLongLong();
            // Integer cells outside the qint32 range throw instead of being truncated.
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                throwNotConvertible(u"an integer"_s);
            return qint32(value);
        }
        if (m_value.typeId() == QMetaType::Double) {
            number = m_value.toDouble();
        } else {
            bool ok = false;
            // Text is trimmed first, so " 42 " reads as 42; any other text throws.
            const qint32 value = m_value.toString().trimmed().toInt(&ok);
            if (!ok)
                throw DatabaseError(u"'"_s + m_value.toString() + u"' is not a valid integer value"_s);
            return value;
        }
    }
    const double rounded = std::round(number);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throwNotConvertible(u"an integer"_s);
    return qint32(rounded);
}

// Money and Decimal divide their stored count by 10^scale. Text is tried with the user's locale
// first, then in the locale-independent form; text that fails both throws.
double FieldValue::asFloat() const
{
    if (isNull())
        return 0;
    switch (m_type.kind) {
    case ColumnType::Money:
    case ColumnType::Decimal:
        return double(m_value.toLongLong()) / double(powerOfTen(m_type.scale));
    case ColumnType::DateTime:
    case ColumnType::Binary:
        throwNotConvertible(u"a number"_s);
    default:
        break;
    }
    if (m_value.typeId() == QMetaType::LongLong || m_value.typeId() == QMetaType::Double)
        return m_value.toDouble();
    bool ok = false;
    const QString text = m_value.toString().trimmed();
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = text.toDouble(&ok);
    if (!ok)
        throw DatabaseError(u"'"_s + text + u"' is not a valid floating point value"_s);
    return value;
}

// Returns ten-thousandths. Money is already stored that way. Decimal is rescaled: 1449 at scale 2
// becomes 144900, and 1234567 at scale 6 is divided by 100 and rounded to 12346. Other integer
// cells are multiplied by 10000, and anything else is multiplied through asFloat and rounded.
qint64 FieldValue::asCurrency() const
{
    if (isNull())
        return 0;
    switch (m_type.kind) {
    case ColumnType::Money:
        return m_value.toLongLong();
    case ColumnType::Decimal: {
        const qint64 count = m_value.toLongLong();
        return m_type.scale <= 4 ? count * powerOfTen(4 - m_type.scale)
                                 : qint64(std::llround(double(count) / double(powerOfTen(m_type.scale - 4))));
    }
    case ColumnType::DateTime:
    case ColumnType::Binary:
        throwNotConvertible(u"money"_s);
    default:
        break;
    }
    if (m_value.typeId() == QMetaType::LongLong)
        return m_value.toLongLong() * 10000;
    return qint64(std::llround(asFloat() * 10000.0));
}

QDateTime FieldValue::asDateTime() const
{
    if (isNull())
        return {};
    // Stored date-times are integers turned into a wall-clock value; only text cells are also
    // parsed, and everything else, or unparsable text, throws.
    if (m_type.kind == ColumnType::DateTime)
        return StoredToDateTime(m_value.toLongLong());
    if (m_value.typeId() == QMetaType::QString) {
        const QDateTime parsed = ParseDateTimeText(m_value.toString().trimmed());
        if (parsed.isValid())
            return parsed;
    }
    throwNotConvertible(u"a date and time"_s);
}

bool FieldValue::asBoolean() const
{
    if (isNull())
        return false;
    // Numeric cells are true when nonzero; text accepts true/false in any case and 1/0 after
    // trimming, and anything else throws.
    if (m_value.typeId() == QMetaType::LongLong || m_value.typeId() == QMetaType::Double)
        return m_value.toDouble() != 0;
    const QString text = m_value.toString().trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1")
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0 || text == u"0")
        return false;
    throwNotConvertible(u"a boolean"_s);
}

QByteArray FieldValue::asBytes() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QByteArray)
        return m_value.toByteArray();
    // Anything that is not a byte cell is returned as its text encoded in UTF-8.
    return m_value.toString().toUtf8();
}

// An empty set, so rowCount is 0 and eof holds at once.
QueryResult::QueryResult()
    : m_rows(std::make_shared<ResultSet>())
{
}

QueryResult::QueryResult(ResultSet rows)
    : m_rows(std::make_shared<ResultSet>(std::move(rows)))
{
}

// A result has a few dozen columns at most: looking through them is quicker
// than keeping an index of their names for each result.
int QueryResult::columnNamed(const QString &name) const
{
    const QStringList &names = m_rows->columnNames;
    for (int c = 0; c < names.size(); ++c) {
        // The length check skips the case-insensitive compare for names that cannot match.
        if (names[c].size() == name.size() && names[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int QueryResult::rowCount() const
{
    return int(m_rows->rows.size());
}

void QueryResult::first()
{
    m_row = 0;
}

void QueryResult::next()
{
    // next stops at rowCount, so m_row never goes past the end and eof stays true.
    if (m_row < rowCount())
        ++m_row;
}

bool QueryResult::eof() const
{
    return m_row >= rowCount();
}

bool QueryResult::hasField(const QString &name) const
{
    return columnNamed(name) >= 0;
}

FieldValue QueryResult::field(const QString &name) const
{
    return field(fieldIndex(name));
}

int QueryResult::fieldIndex(const QString &name) const
{
    if (const int column = columnNamed(name); column >= 0)
        return column;
    throw DatabaseError(u"Field '"_s + name + u"' not found."_s);
}

ColumnType QueryResult::fieldType(const QString &name) const
{
    return m_rows->columnTypes.value(fieldIndex(name));
}

// The FieldValue captures the current row number, so one taken before next() still reads its own
// row.
FieldValue QueryResult::field(int index) const
{
    if (index < 0 || index >= m_rows->columnNames.size())
        throw DatabaseError(u"Field number "_s + QString::number(index) + u" not found."_s);
    if (eof())
        throw DatabaseError(u"There is no current row to read the field '"_s + m_rows->columnNames[index]
                            + u"' from."_s);
    return FieldValue(ResultValue(m_rows, index, m_row), m_rows->columnTypes[index], m_rows->columnNames[index]);
}

QStringList QueryResult::fieldNames() const
{
    return m_rows->columnNames;
}

// m_locale is declared before the two format members, so it is built before they read it;
// reordering the members would break this. Each name is resolved once here, and an unknown one
// throws.
FieldTexts::FieldTexts(const QueryResult &result, const QStringList &fieldNames)
    : m_result(result)
    , m_dateFormat(ShortDateFormat(m_locale))
    , m_timeFormat(LongTimeFormat(m_locale))
{
    m_fields.reserve(fieldNames.size());
    for (const QString &name : fieldNames)
        m_fields.append(result.fieldIndex(name));
}

QStringList FieldTexts::currentRow() const
{
    if (m_result.eof())
        throw DatabaseError(u"There is no current row to read the fields from."_s);
    QStringList texts;
    texts.reserve(m_fields.size());
    for (const int field : m_fields)
        texts.append(text(field));
    return texts;
}

// `field` is a column position, read in the result's current row.
QString FieldTexts::text(int field) const
{
    return cellText(m_result.m_row, field);
}

FieldValue FieldTexts::value(int row, int namedField) const
{
    // namedField is an index into the names given to the constructor, not a column position.
    const int field = m_fields[namedField];
    return FieldValue(ResultValue(m_result.m_rows, field, row), m_result.m_rows->columnTypes[field],
                      m_result.m_rows->columnNames[field]);
}

// Integers that fit an int read as themselves.
qint32 FieldTexts::integer(int row, int namedField) const
{
    const int field = m_fields[namedField];
    const ResultColumn &column = m_result.m_rows->rows.column(field);
    const ColumnType::Kind kind = m_result.m_rows->columnTypes[field].kind;
    // NULL gives 0, as asInteger does. The fast path only takes integer cells of plain columns
    // that fit qint32; everything else gets asInteger's scaling, rounding or exception.
    if (column.isNull(row))
        return 0;
    if (column.kind(row) == ResultColumn::Kind::Integer && kind != ColumnType::Money && kind != ColumnType::Decimal
        && kind != ColumnType::DateTime && kind != ColumnType::Binary) {
        const qint64 number = column.integer(row);
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return qint32(number);
    }
    return value(row, namedField).asInteger();
}

bool FieldTexts::boolean(int row, int namedField) const
{
    const ResultColumn &column = m_result.m_rows->rows.column(m_fields[namedField]);
    // NULL cells fall through to asBoolean, which returns false for them.
    if (column.kind(row) == ResultColumn::Kind::Integer)
        return column.integer(row) != 0;
    return value(row, namedField).asBoolean();
}

QString FieldTexts::cellText(int row, int field) const
{
    const ResultColumn &column = m_result.m_rows->rows.column(field);
    const ColumnType &type = m_result.m_rows->columnTypes[field];
    // Plain integers, plain text and stored date-times skip FieldValue. Bit, Money and Decimal
    // integer cells, typed text and other kinds go through asText so the result matches it.
    switch (column.kind(row)) {
    case ResultColumn::Kind::Null:
        return {};
    case ResultColumn::Kind::Integer:
        if (type.kind == ColumnType::DateTime)
            return dateTimeText(column.integer(row));
        if (type.kind != ColumnType::Bit && type.kind != ColumnType::Money && type.kind != ColumnType::Decimal)
            return QString::number(column.integer(row));
        break;
    case ResultColumn::Kind::Text:
        if (type.kind != ColumnType::Money && type.kind != ColumnType::Decimal && type.kind != ColumnType::DateTime)
            return column.text(row);
        break;
    default:
        break;
    }
    return FieldValue(ResultValue(m_result.m_rows, field, row), type, m_result.m_rows->columnNames[field]).asText();
}

// As FormatDateTimeShort shows the stored wall-clock time: the date in the
// short date format, then the time in the long time format unless it is
// exactly midnight.
QString FieldTexts::dateTimeText(qint64 stored) const
{
    // The stored value is milliseconds since 1970-01-01 (Julian day 2440588). A negative remainder
    // is moved into the previous day: stored -1 gives day -1 and msOfDay 86399999. Each cache
    // entry starts as a null string from operator[] and is formatted only once.
    constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
    constexpr qint64 julianDayOf1970 = 2440588;
    qint64 day = stored / msPerDay;
    qint64 msOfDay = stored % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --day;
    }
    QString &dayText = m_dayTexts[day];
    if (dayText.isNull())
        dayText = m_locale.toString(QDate::fromJulianDay(julianDayOf1970 + day), m_dateFormat);
    if (msOfDay == 0)
        return dayText;
    QString &timeText = m_timeTexts[msOfDay];
    if (timeText.isNull())
        timeText = m_locale.toString(QTime::fromMSecsSinceStartOfDay(int(msOfDay)), m_timeFormat);
    return dayText + u' ' + timeText;
}

ResultRowTexts::ResultRowTexts(QueryResult result, const QStringList &fieldNames)
    : m_result(std::move(result))
    , m_texts(m_result, fieldNames)
{
}

void ReleaseResultInBackground(QueryResult result)
{
    // Results under 10000 rows are simply freed by the caller as the parameter ends.
    constexpr int rowsReleasedInBackground = 10000;
    if (result.rowCount() < rowsReleasedInBackground)
        return;
    // The mutable lambda owns the moved result and assigns an empty one, which drops its share of
    // the rows on the worker. The rows are freed there only if no other copy still shares them.
    QThreadPool::globalInstance()->start([leaving = std::move(result)]() mutable { leaving = QueryResult(); });
}
