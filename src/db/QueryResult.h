#pragma once

#include "db/server/ResultSet.h"
#include "text/RowTexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

// One value of a result as it is kept (see ResultColumn), read without a
// QVariant where its stored type is the one asked for.
class ResultValue {
public:
    ResultValue(std::shared_ptr<const ResultSet> rows, int column, qsizetype row);

    bool isNull() const { return kind() == ResultColumn::Kind::Null; }
    bool isValid() const { return true; }
    // QMetaType::LongLong, Double, QString or QByteArray; UnknownType for NULL.
    int typeId() const;
    qint64 toLongLong() const;
    double toDouble() const;
    QString toString() const;
    QByteArray toByteArray() const;

private:
    ResultColumn::Kind kind() const { return column().kind(m_row); }
    const ResultColumn &column() const { return m_rows->rows.column(m_column); }
    QVariant variant() const { return column().value(m_row); }

    std::shared_ptr<const ResultSet> m_rows;
    int m_column;
    qsizetype m_row;
};

// One field of the current row of a result, read as the program needs it.
class FieldValue {
public:
    FieldValue(ResultValue value, const ColumnType &type, const QString &name);

    bool isNull() const;
    // The text the lists show: integers in decimal, money and NUMERIC in
    // their shortest decimal form with the user's decimal separator (14.49,
    // 20, 12.5), date-times in the user's short date (four-digit year) and
    // long time format without the time at exactly midnight, BIT as True or
    // False, NULL as empty text.
    QString asText() const;
    qint32 asInteger() const;
    double asFloat() const;
    // Money as ten-thousandths (1.00 is 10000).
    qint64 asCurrency() const;
    QDateTime asDateTime() const; // a wall-clock value (clock/WallClock.h); invalid for NULL
    bool asBoolean() const;
    QByteArray asBytes() const;

private:
    [[noreturn]] void throwNotConvertible(const QString &what) const;

    ResultValue m_value;
    ColumnType m_type;
    QString m_name;
};

// The result of an opened query, fetched whole: its row count is known before
// the first row is read. Read it from the first row to its end:
//   for (result.first(); !result.eof(); result.next())
//       list.append(result.field(u"Name"_s).asText());
class QueryResult {
public:
    QueryResult();
    explicit QueryResult(ResultSet rows);

    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }

    void first();
    void next();
    bool eof() const;
    int currentRow() const { return m_row; }

    bool hasField(const QString &name) const;
    // A column of the current row by name (without regard to case); throws
    // DatabaseError for an unknown name or when there is no current row.
    FieldValue field(const QString &name) const;
    // The same by position, for reading many rows: look the position up
    // once with fieldIndex (which throws DatabaseError for an unknown name).
    int fieldIndex(const QString &name) const;
    FieldValue field(int index) const;

    QStringList fieldNames() const;
    // The type of a column as the server declares it; throws DatabaseError
    // for an unknown name.
    ColumnType fieldType(const QString &name) const;

private:
    friend class FieldTexts;

    // The first column of this name (letter case aside), or -1.
    int columnNamed(const QString &name) const;

    std::shared_ptr<const ResultSet> m_rows;
    int m_row = 0;
};

// Frees a large result on a worker thread, so that the thread that read it
// goes on at once (100,000 customers are two million values). Texts that
// the program still uses stay intact: text sharing is thread-safe.
void ReleaseResultInBackground(QueryResult result);

// The display texts of some fields of many rows, the same as
// FieldValue::asText gives them, read faster: each field's position and the
// user's formats are looked up once for the whole result, and each day's
// date text is formatted once.
class FieldTexts {
public:
    // Throws DatabaseError for an unknown field name.
    FieldTexts(const QueryResult &result, const QStringList &fieldNames);

    // The texts of the named fields of the result's current row, in order.
    QStringList currentRow() const;
    // The text of the n-th named field in any row of the result.
    QString text(int row, int namedField) const { return cellText(row, m_fields[namedField]); }
    int fieldCount() const { return int(m_fields.size()); }
    // The value of the n-th named field in any row of the result.
    FieldValue value(int row, int namedField) const;
    // The same as value(...).asInteger() and asBoolean() give; the integer
    // also as text.
    qint32 integer(int row, int namedField) const;
    QString integerText(int row, int namedField) const { return QString::number(integer(row, namedField)); }
    bool boolean(int row, int namedField) const;

private:
    QString text(int field) const;
    QString cellText(int row, int field) const;
    QString dateTimeText(qint64 stored) const;

    const QueryResult &m_result;
    QList<int> m_fields;
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    mutable QHash<qint64, QString> m_dayTexts;
    mutable QHash<qint64, QString> m_timeTexts;
};


// The display texts of some fields of every row of a result, as FieldTexts
// gives them, made when a list asks for a cell. Holds the result.
class ResultRowTexts : public RowTexts {
public:
    // Throws DatabaseError for an unknown field name.
    ResultRowTexts(QueryResult result, const QStringList &fieldNames);

    int rowCount() const override { return m_result.rowCount(); }
    int columnCount() const override { return m_texts.fieldCount(); }
    QString text(int row, int column) const override { return m_texts.text(row, column); }

private:
    const QueryResult m_result;
    const FieldTexts m_texts;
};
