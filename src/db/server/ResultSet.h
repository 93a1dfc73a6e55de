#pragma once

#include "ColumnType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <iterator>
#include <vector>

// One column of a result, its values kept in stored form without a QVariant
// each: integers (money as ten-thousandths, date-times as milliseconds),
// floating point numbers, text (as StoredText bytes, decoded when read) and
// bytes. A value is about nine bytes plus its text.
class ResultColumn {
public:
    enum class Kind : quint8 { Null, Integer, Float, Text, Bytes };

    void reserve(qsizetype rows);
    void appendNull();
    void appendInteger(qint64 value);
    void appendFloat(double value);
    // Text in StoredText's form (UTF-8 with lone surrogates kept).
    void appendStoredText(const char *bytes, qsizetype size);
    void appendText(QStringView text);
    void appendBytes(const char *bytes, qsizetype size);
    // A value in stored form (null, qint64, double, QString or QByteArray).
    void appendValue(const QVariant &value);

    // Gives back the room kept for further values.
    void squeeze();

    qsizetype size() const { return qsizetype(m_kinds.size()); }
    Kind kind(qsizetype row) const { return Kind(m_kinds[size_t(row)]); }
    bool isNull(qsizetype row) const { return kind(row) == Kind::Null; }
    qint64 integer(qsizetype row) const { return m_slots[size_t(row)]; }
    double real(qsizetype row) const;
    QString text(qsizetype row) const;
    // The stored bytes of a Text value, or the bytes of a Bytes value.
    QByteArrayView storedBytes(qsizetype row) const;
    // The value in stored form, as appendValue takes it.
    QVariant value(qsizetype row) const;

private:
    static constexpr int lengthBits = 24;
    static constexpr qint64 lengthMask = (qint64(1) << lengthBits) - 1;

    void appendChunk(Kind kind, const char *bytes, qsizetype size);

    std::vector<quint8> m_kinds;
    // Integer, the bits of a double, or where a text's bytes are: their
    // offset in m_chunks above lengthBits, their length below it (a longer
    // one is one of m_long, its index in the offset's place and the mask as
    // its length).
    std::vector<qint64> m_slots;
    std::vector<char> m_chunks;
    QList<QByteArray> m_long;
};

// The rows of a result, held column by column. Reads as a list of rows
// (each row a list of stored values, made when asked for) for callers that
// want whole rows; the program's lists read the columns themselves.
class ResultRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QList<QVariant>;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QList<QVariant>;

        const_iterator() = default;
        const_iterator(const ResultRows *rows, qsizetype row) : m_rows(rows), m_row(row) {}
        QList<QVariant> operator*() const { return m_rows->at(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const ResultRows *m_rows = nullptr;
        qsizetype m_row = 0;
    };

    qsizetype size() const { return m_rowCount; }
    qsizetype count() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    QList<QVariant> at(qsizetype row) const;
    QList<QVariant> operator[](qsizetype row) const { return at(row); }
    QList<QVariant> first() const { return at(0); }
    QList<QVariant> last() const { return at(m_rowCount - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_rowCount}; }

    // Filling: the columns first, then each row's values column by column,
    // each row closed by endRow.
    void setColumnCount(int columns, qsizetype expectedRows = 0);
    int columnCount() const { return int(m_columns.size()); }
    ResultColumn &column(int column) { return m_columns[size_t(column)]; }
    const ResultColumn &column(int column) const { return m_columns[size_t(column)]; }
    void endRow() { ++m_rowCount; }
    // After the last row: gives back the room kept for further rows.
    void squeeze();
    // A whole row of stored values; the columns are made at the first.
    void append(const QList<QVariant> &row);

private:
    std::vector<ResultColumn> m_columns;
    qsizetype m_rowCount = 0;
};

// The rows of a query, fetched whole. Values are in stored form (see
// ColumnType): null, qint64, double, text or bytes.
struct ResultSet {
    bool hasColumns = false;
    QStringList columnNames;
    QList<ColumnType> columnTypes;
    ResultRows rows;
};
