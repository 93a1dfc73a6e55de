#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

// What the two catalogues (item types and expenditure items) share: an
// in-memory list of rows held as the texts the editor shows, in catalogue
// order, with the row moves of the editors' Up and Down buttons.

// The order after the rows at `selected` moved up by one: each selected row,
// from the top down, exchanges places with the row above it. Element i of
// the result is the old index of the row that goes to position i. nullopt
// when nothing moves: no row selected, or the first selected row is the
// first of the list.
std::optional<std::vector<int>> MoveUpOrder(int rowCount, QList<int> selected);
// The same downwards, from the bottom up; nothing moves when the bottom-most
// selected row is the last of the list.
std::optional<std::vector<int>> MoveDownOrder(int rowCount, QList<int> selected);

// The texts an item dialog hands back.
struct CatalogueEntryTexts {
    QString id;
    QString name;
    QString price;
    QString vat;
};

// What keeps an item dialog from closing. Checked in this order: the price
// is a number in the user's format (and a money amount), the ID a whole
// number of the table's range, not one of `otherIds`, the name is not
// empty, the VAT rate is a number the table can hold.
enum class CatalogueEntryProblem { None, Price, Id, DuplicateId, Name, VAT };
CatalogueEntryProblem CheckCatalogueEntry(const CatalogueEntryTexts &entry, const QList<qint32> &otherIds,
                                          const QLocale &locale = QLocale());

// An ID text as a number of the table's ID column; nullopt when it is not
// a whole number of that range.
std::optional<qint32> ReadItemIdText(const QString &text, const QLocale &locale = QLocale());

// What a catalogue editor does with its catalogue, whatever its rows.
class EditableCatalogue {
public:
    virtual ~EditableCatalogue() = default;

    virtual int count() const = 0;
    // The row as its list shows it: the caption (the name), then the
    // sub-items.
    virtual QStringList rowTexts(int index) const = 0;
    virtual QString name(int index) const = 0;
    // The rows from the table, and the rows written to it (see the
    // catalogues). Both throw DatabaseError.
    virtual void ReloadItems() = 0;
    virtual void save() = 0;
    virtual void removeRows(QList<int> indices) = 0;
    // Moves the selected rows up (or down) by one; returns the order applied
    // (see MoveUpOrder), nullopt when nothing moved.
    virtual std::optional<std::vector<int>> moveUp(const QList<int> &selected) = 0;
    virtual std::optional<std::vector<int>> moveDown(const QList<int> &selected) = 0;
    // Keeps a copy of the rows, and puts it back.
    virtual void keepCopy() = 0;
    virtual void restoreCopy() = 0;
};

// A list of catalogue rows. Row is a struct with at least the QString
// members Name and ItemID (the ID as its text) and a texts() function that
// gives the row as its list shows it.
template <typename Row>
class CatalogueList : public EditableCatalogue {
public:
    int count() const override { return int(m_rows.size()); }
    QStringList rowTexts(int index) const override { return m_rows.at(index).texts(); }
    QString name(int index) const override { return m_rows.at(index).Name; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row &row(int index) const { return m_rows.at(index); }
    const QList<Row> &rows() const { return m_rows; }

    // The list index of the first row whose ID text equals `id` written in
    // decimal, or -1.
    int ItemsIDToIndex(qint32 id) const
    {
        const QString text = QString::number(id);
        for (int i = 0; i < count(); ++i) {
            if (m_rows.at(i).ItemID == text)
                return i;
        }
        return -1;
    }

    // The IDs of every row but `except`, as numbers (rows whose ID text is
    // not a number are left out).
    QList<qint32> idsExcept(int except = -1) const
    {
        QList<qint32> ids;
        for (int i = 0; i < count(); ++i) {
            if (i == except)
                continue;
            if (const std::optional<qint32> id = ReadItemIdText(m_rows.at(i).ItemID))
                ids.append(*id);
        }
        return ids;
    }

    void replaceRow(int index, const Row &row) { m_rows[index] = row; }
    void appendRow(const Row &row) { m_rows.append(row); }
    void setRows(QList<Row> rows) { m_rows = std::move(rows); }

    void removeRows(QList<int> indices) override
    {
        std::sort(indices.begin(), indices.end(), std::greater<int>());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (int index : indices) {
            if (index >= 0 && index < count())
                m_rows.removeAt(index);
        }
    }

    std::optional<std::vector<int>> moveUp(const QList<int> &selected) override
    {
        return reorder(MoveUpOrder(count(), selected));
    }
    std::optional<std::vector<int>> moveDown(const QList<int> &selected) override
    {
        return reorder(MoveDownOrder(count(), selected));
    }

    void keepCopy() override { m_copy = m_rows; }
    void restoreCopy() override { m_rows = m_copy; }

private:
    std::optional<std::vector<int>> reorder(std::optional<std::vector<int>> order)
    {
        if (!order)
            return order;
        QList<Row> moved;
        moved.reserve(count());
        for (int old : *order)
            moved.append(m_rows.at(old));
        m_rows = std::move(moved);
        return order;
    }

    QList<Row> m_rows;
    QList<Row> m_copy;
};
