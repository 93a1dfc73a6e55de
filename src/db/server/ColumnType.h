#pragma once

#include "Parameter.h"
#include "db/DatabaseError.h"

#include <QString>
#include <QVariant>

#include <optional>

// What a column's declared type means for storing, comparing and reading its
// values. Values are stored in SQLite as:
//   integers and BIT        INTEGER
//   MONEY                   INTEGER ten-thousandths (exact)
//   NUMERIC(p,s)/DECIMAL    INTEGER count of 10^-s (exact, range of p digits)
//   FLOAT/REAL              REAL
//   DATETIME                INTEGER milliseconds since 1970-01-01T00:00 of the
//                           wall clock (no time zone), so ordered in time
//   character types         TEXT (length checked on write)
//   binary types            BLOB
struct ColumnType {
    enum Kind { Unknown, Integer, Bit, Money, Decimal, Float, DateTime, Text, Binary };

    Kind kind = Unknown;
    QString name;       // declared name in upper case, e.g. NVARCHAR(255)
    int maxLength = -1; // characters (text) or bytes (binary); -1 without limit
    int precision = 0;  // NUMERIC(p,s)
    int scale = 0;
    qint64 integerMinimum = 0;
    qint64 integerMaximum = 0;
    bool identity = false; // set by the server for INT IDENTITY columns

    bool isText() const { return kind == Text; }

    // Reads a declared type as the server writes it into its tables
    // ("INT", "NVARCHAR(255)", "NUMERIC(8,3)"...). Unknown names give Unknown.
    static ColumnType fromDeclared(const QString &declared);
    // Reads a type written in a CREATE TABLE statement; nullopt-like Unknown
    // for a name the server does not know.
    static ColumnType fromTypeName(const QString &baseName, const QList<QString> &arguments);
};

// A value as it goes into SQLite: null, qint64, double, QString or QByteArray.
using StoredValue = QVariant;

// "Arithmetic overflow error converting ...": the value is a number, too
// large for the column's type.
class ConversionOverflow : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Converts a parameter or literal to the stored form of the column type, the
// way SQL Server converts implicitly. Throws DatabaseError in SQL Server's
// words when the value does not fit (ConversionOverflow for a number out of
// the type's range).
StoredValue ConvertForColumn(const Parameter &value, const ColumnType &column);

// The same for a number written into the statement text (as the tokenizer
// reads it: digits [. digits] [E [+|-] digits]).
StoredValue ConvertNumberLiteral(const QString &text, const ColumnType &column);

// The stored form of a value that meets no column (bound as it is).
StoredValue ConvertWithoutColumn(const Parameter &value);
StoredValue NumberLiteralWithoutColumn(const QString &text);

// A number beyond the range of a number column, in a form that compares
// with the stored values in the right order (SQL Server compares such a
// value without an error, after widening the column's type).
StoredValue ComparableOutOfRange(double value, const ColumnType &column);
// The value of a parameter or number literal as a double, for the above.
std::optional<double> NumericValue(const Parameter &value);

// Throws "String or binary data would be truncated." when a stored text
// (counted in UTF-16 code units, as SQL Server counts) or byte string is
// longer than the column allows.
void CheckFitsColumn(const StoredValue &value, const ColumnType &column);

// Throws the error for a parameter value that no SQL Server type holds (a
// float that is not a number or infinite).
void CheckParameterValue(const Parameter &value, int position);

// Whether a text holds a UTF-16 surrogate without its partner.
bool HasLoneSurrogate(QStringView text);

// Milliseconds of the wall clock since 1970-01-01T00:00 and back; the
// date-time read back is a wall-clock value (clock/WallClock.h), and any
// date-time stored keeps the date and time of day it shows.
qint64 DateTimeToStored(const QDateTime &value);
QDateTime StoredToDateTime(qint64 milliseconds);

// Exact decimal text to a count of 10^-scale, rounding half away from zero
// beyond `scale` decimals. Accepts an optional sign, ASCII digits and '.' as
// separator.
enum class DecimalText { Valid, Malformed, TooLarge };
DecimalText ReadScaledDecimal(QStringView text, int scale, qint64 &result);
bool ParseScaledDecimal(QStringView text, int scale, qint64 &result);

// A date and time as SQL Server reads one from text for DATETIME:
// "YYYY-MM-DD", "YYYYMMDD", optionally followed by " " or "T" and
// "hh:mm[:ss[.fraction]]", as a wall-clock value. Invalid for anything else.
QDateTime ParseDateTimeText(QStringView text);
