/*
 * Stores result values column by column in packed vectors: one kind byte and one 64-bit slot per
 * row. Text and bytes go into a byte buffer shared by the column, or into a separate array once
 * they are too long for the slot's length field. ResultRows holds one ResultColumn per column plus
 * a row count; callers fill every column and then call endRow. at and the iterator build QVariant
 * rows on demand, and squeeze trims spare room once filling is done.
 */
#include "ResultSet.h"

#include "StoredText.h"

#include <algorithm>
#include <bit>

void ResultColumn::reserve(qsizetype rows)
{
    // Only the two per-row vectors are reserved; the byte buffer grows with the texts themselves.
    m_kinds.reserve(size_t(rows));
    m_slots.reserve(size_t(rows));
}

void ResultColumn::appendNull()
{
    m_kinds.push_back(quint8(Kind::Null));
    // A slot is pushed even for null, so m_slots stays index-aligned with m_kinds.
    m_slots.push_back(0);
}

void ResultColumn::appendInteger(qint64 value)
{
    m_kinds.push_back(quint8(Kind::Integer));
    m_slots.push_back(value);
}

void ResultColumn::appendFloat(double value)
{
    m_kinds.push_back(quint8(Kind::Float));
    // The double's bits are kept unchanged in the slot; real() casts them back.
    m_slots.push_back(std::bit_cast<qint64>(value));
}

void ResultColumn::appendChunk(Kind kind, const char *bytes, qsizetype size)
{
    m_kinds.push_back(quint8(kind));
    // A length of 2^24−1 (16,777,215) bytes or more does not fit the 24 length bits. The mask
    // itself marks the slot as long, and the bits above it give the index into m_long.
    if (size >= lengthMask) {
        m_slots.push_back((qint64(m_long.size()) << lengthBits) | lengthMask);
        m_long.append(QByteArray(bytes, size));
        return;
    }
    // The offset goes above the length: five bytes at offset 100 give (100 << 24) | 5.
    m_slots.push_back((qint64(m_chunks.size()) << lengthBits) | qint64(size));
    // The first chunk reserves at least 64 bytes, so short texts do not make the buffer grow from
    // nothing.
    if (m_chunks.capacity() == 0)
        m_chunks.reserve(std::max<std::size_t>(64, std::size_t(size)));
    m_chunks.insert(m_chunks.end(), bytes, bytes + size);
}

void ResultColumn::appendStoredText(const char *bytes, qsizetype size)
{
    // A null pointer becomes an empty literal, so the range handed to appendChunk never starts at
    // null.
    appendChunk(Kind::Text, bytes ? bytes : "", size);
}

void ResultColumn::appendText(QStringView text)
{
    // Encoded into StoredText bytes; text() decodes them back.
    const QByteArray stored = StoredText::encode(text);
    appendChunk(Kind::Text, stored.constData(), stored.size());
}

void ResultColumn::appendBytes(const char *bytes, qsizetype size)
{
    appendChunk(Kind::Bytes, bytes ? bytes : "", size);
}

void ResultColumn::appendValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        appendNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    // Booleans are stored as the integers 0 and 1, and read back as qint64.
    case QMetaType::Bool:
        appendInteger(value.toLongLong());
        break;
    case QMetaType::Double:
        appendFloat(value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        appendBytes(bytes.constData(), bytes.size());
        break;
    }
    // Any other type is stored as its toString() text.
    default:
        appendText(value.toString());
        break;
    }
}

// Gives back room only where it is worth a copy: most results are a few
// rows, and keeping their little room is cheaper than copying them.
void ResultColumn::squeeze()
{
    constexpr std::size_t worthBytes = 4096;
    // Trims only when more than 4096 bytes are spare: about 4096 unused rows of kinds, or 512 of
    // slots.
    if ((m_kinds.capacity() - m_kinds.size()) * sizeof(quint8) > worthBytes)
        m_kinds.shrink_to_fit();
    if ((m_slots.capacity() - m_slots.size()) * sizeof(qint64) > worthBytes)
        m_slots.shrink_to_fit();
    if (m_chunks.capacity() - m_chunks.size() > worthBytes)
        m_chunks.shrink_to_fit();
}

double ResultColumn::real(qsizetype row) const
{
    // Null, Text and Bytes values read as 0.
    switch (kind(row)) {
    case Kind::Float:
        return std::bit_cast<double>(m_slots[size_t(row)]);
    case Kind::Integer:
        return double(m_slots[size_t(row)]);
    default:
        return 0;
    }
}

QByteArrayView ResultColumn::storedBytes(qsizetype row) const
{
    const qint64 slot = m_slots[size_t(row)];
    const qint64 length = slot & lengthMask;
    // For a long value, the slot's upper bits are the index into m_long.
    if (length == lengthMask)
        return m_long.at(slot >> lengthBits);
    // A view into m_chunks; appending later can move the buffer, so views from before an append
    // must not be kept.
    return QByteArrayView(m_chunks.data() + (slot >> lengthBits), length);
}

QString ResultColumn::text(qsizetype row) const
{
    const QByteArrayView bytes = storedBytes(row);
    return StoredText::decode(bytes.data(), bytes.size());
}

QVariant ResultColumn::value(qsizetype row) const
{
    switch (kind(row)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        // Returned as qint64, so that appendValue stores it again as an integer.
        return QVariant::fromValue<qint64>(integer(row));
    case Kind::Float:
        return real(row);
    case Kind::Text:
        return text(row);
    case Kind::Bytes:
        return storedBytes(row).toByteArray();
    }
    // Reached only for a kind byte outside the enum; gives null.
    return {};
}

QList<QVariant> ResultRows::at(qsizetype row) const
{
    QList<QVariant> values;
    values.reserve(qsizetype(m_columns.size()));
    for (const ResultColumn &column : m_columns)
        values.append(column.value(row));
    return values;
}

void ResultRows::setColumnCount(int columns, qsizetype expectedRows)
{
    // Replaces any existing columns with empty ones; the row count is not reset.
    m_columns.assign(size_t(columns), ResultColumn());
    for (ResultColumn &column : m_columns)
        column.reserve(expectedRows);
}

void ResultRows::append(const QList<QVariant> &row)
{
    // The first appended row fixes the column count. A shorter later row gets nulls, because
    // row.value(c) gives an empty QVariant, and a longer row's extra values are dropped.
    if (m_columns.empty() && m_rowCount == 0)
        setColumnCount(int(row.size()));
    for (qsizetype c = 0; c < qsizetype(m_columns.size()); ++c)
        m_columns[size_t(c)].appendValue(row.value(c));
    // Counts the row only after every column has a value for it.
    endRow();
}

void ResultRows::squeeze()
{
    for (ResultColumn &column : m_columns)
        column.squeeze();
}
