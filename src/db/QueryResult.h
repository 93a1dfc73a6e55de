#pragma once

#include "db/server/ResultSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

// One field of the current row of a result, read as the program needs it.
class FieldValue {
public:
    FieldValue(const QVariant &value, const ColumnType &type, const QString &name);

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

    QVariant m_value;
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

    std::shared_ptr<const ResultSet> m_rows;
    QHash<QString, int> m_columns; // by the lowered name
    QHash<QString, int> m_exactColumns; // by the name as the result spells it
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

private:
    QString text(int field) const;
    QString dateTimeText(qint64 stored) const;

    const QueryResult &m_result;
    QList<int> m_fields;
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    mutable QHash<qint64, QString> m_dayTexts;
};

