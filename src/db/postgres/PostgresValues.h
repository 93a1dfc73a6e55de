#pragma once

#include "db/server/ColumnType.h"
#include "db/server/ResultSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// How the server's column types and stored values (see ColumnType) are
// written for PostgreSQL and read back from it:
//   INT, BIGINT, SMALLINT            integer, bigint, smallint
//   TINYINT                          kv_tinyint: smallint checked to 0..255
//                                    (an identity: smallint up to 255)
//   BIT                              boolean
//   MONEY, SMALLMONEY                numeric(19,4)
//   NUMERIC(p,s), DECIMAL(p,s)       numeric(p,s)
//   FLOAT, REAL                      double precision, real
//   DATETIME and the other dates     timestamp(3) (wall clock, no time zone)
//   NVARCHAR(n) and the like         varchar(n) with the collation kv_ci
//   NTEXT, TEXT, NVARCHAR(MAX)       text with the collation kv_ci
//   VARBINARY, IMAGE                 bytea (a length limit as a check)
namespace PostgresValues {

enum Oid : unsigned {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    NumericOid = 1700,
};

// The collation of every text column: case-insensitive for all of Unicode,
// accent-sensitive, as the embedded server compares.
inline constexpr const char *TextCollationName = "kv_ci";
// The type of TINYINT columns, and the name of its range check.
inline constexpr const char *TinyIntTypeName = "kv_tinyint";
inline constexpr const char *TinyIntRangeCheck = "kv_tinyint_range";

// The column type of a result column or table column.
ColumnType columnTypeOf(unsigned oid, int typmod);
// The type written in CREATE TABLE, with its collation for text.
QString declaration(const ColumnType &type);

// A value in PostgreSQL's text output (binary: bytea's hex) in stored form.
QVariant storedFromText(const char *text, int length, unsigned oid, const ColumnType &type);
// The same appended to a result's column; text goes in as it comes.
void appendStored(const char *text, int length, unsigned oid, const ColumnType &type, ResultColumn &column);

// A value sent with a statement: text, except bytea, sent as bytes.
struct Value {
    QByteArray bytes;
    unsigned oid = 0; // 0: the server infers the type from where the value stands
    bool null = false;
    bool binary = false;
};
// A stored value for a placeholder that meets the column (Unknown: none).
// Throws DatabaseError for text PostgreSQL cannot hold (U+0000, a lone
// surrogate).
Value parameterValue(const QVariant &stored, const ColumnType &column);
// A stored value as a constant of the statement text (a column's DEFAULT).
QString literal(const QVariant &stored, const ColumnType &column);

// A T-SQL LIKE pattern (%, _, [abc], [a-z], [^abc]; trailing blanks left
// off) as an anchored regular expression for ~*.
QString likePatternAsRegex(QStringView pattern);

} // namespace PostgresValues
