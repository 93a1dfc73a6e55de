/*
 * Holds a flat table of display texts for a Qt item view. Each Row either owns a string list or
 * points at one row of shared RowTexts. Reads go through Row::text, and the first edit of a shared
 * row copies its texts in. Bulk set and append build a row list and announce it with one reset or
 * one insert, and large discarded row lists are freed on a pool thread. Column count, captions and
 * alignments are kept apart from the rows, so a row may hold more or fewer cells than there are
 * columns.
 */
#include "shell/ListerModel.h"

#include <QThreadPool>

#include <memory>

namespace {

constexpr Qt::Alignment defaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Freeing the texts of a long list (100,000 customers hold two million of
// them) takes a noticeable moment; rows that leave the model go to a
// worker thread for that, so that the list shows its new rows at once.
// Text sharing is thread-safe, so texts still used elsewhere stay intact.
constexpr qsizetype rowsFreedInBackground = 10000;

template <typename Rows>
void freeRows(Rows rows)
{
    // Lists under 10,000 rows are freed right here, when `rows` goes out of scope.
    if (rows.size() < rowsFreedInBackground)
        return;
    // The shared_ptr lets the copyable lambda own the moved list; the pool thread clears it, and
    // the last reference frees the container.
    auto leaving = std::make_shared<Rows>(std::move(rows));
    QThreadPool::globalInstance()->start([leaving] { leaving->clear(); });
}

} // namespace

ListerModel::ListerModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ListerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant ListerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // A column with no alignment set is left-aligned and vertically centred.
        return QVariant::fromValue(m_alignments.value(index.column(), defaultAlignment));
    default:
        return {};
    }
}

QVariant ListerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnCount)
        return {};
    if (role == Qt::DisplayRole)
        return headerCaption(section);
    return {};
}

Qt::ItemFlags ListerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListerModel::setColumnCount(int count)
{
    count = std::max(count, 0);
    // Columns are added or removed at the end in one begin/end pair, so existing columns and their
    // header order stay. For example, going from 3 to 5 inserts columns 3 and 4.
    if (count > m_columnCount) {
        beginInsertColumns(QModelIndex(), m_columnCount, count - 1);
        m_columnCount = count;
        endInsertColumns();
    } else if (count < m_columnCount) {
        beginRemoveColumns(QModelIndex(), count, m_columnCount - 1);
        m_columnCount = count;
        endRemoveColumns();
    }
}

void ListerModel::setHeaderCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (m_columnCount > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

QString ListerModel::headerCaption(int column) const
{
    return m_captions.value(column);
}

void ListerModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0)
        return;
    // The alignment list grows as needed, so an alignment may be set before its column exists;
    // views are told only when the column is within the count and rows exist.
    while (m_alignments.size() <= column)
        m_alignments.append(defaultAlignment);
    m_alignments[column] = alignment;
    if (column < m_columnCount && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void ListerModel::clear()
{
    replaceRows({});
}

QString ListerModel::Row::text(int column) const
{
    // A column past the shared texts' width reads as empty without asking the source.
    if (source)
        return column < source->columnCount() ? source->text(index, column) : QString();
    return texts.value(column);
}

QStringList ListerModel::Row::all() const
{
    return source ? source->row(index) : texts;
}

QList<ListerModel::Row> ListerModel::rowsOf(QList<QStringList> texts)
{
    QList<Row> rows;
    rows.reserve(texts.size());
    for (QStringList &row : texts)
        rows.append(Row{{}, 0, std::move(row)});
    freeRows(std::move(texts));
    return rows;
}

QList<ListerModel::Row> ListerModel::rowsOf(const SharedRowTexts &texts)
{
    QList<Row> rows;
    // A null shared pointer gives no rows.
    if (!texts)
        return rows;
    rows.reserve(texts->rowCount());
    for (int row = 0; row < texts->rowCount(); ++row)
        rows.append(Row{texts, row, {}});
    return rows;
}

void ListerModel::replaceRows(QList<Row> rows)
{
    beginResetModel();
    // The old rows are swapped out between the reset signals and freed only after endResetModel,
    // so a long list can be handed to the background.
    QList<Row> previous = std::exchange(m_rows, std::move(rows));
    endResetModel();
    freeRows(std::move(previous));
}

void ListerModel::addRows(QList<Row> rows)
{
    if (rows.isEmpty())
        return;
    // Appending to an empty model takes the reset path instead of an insert.
    if (m_rows.isEmpty()) {
        replaceRows(std::move(rows));
        return;
    }
    const int first = rowCount();
    // For example, 5 existing rows plus 3 new ones announces rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}

void ListerModel::setRows(QList<QStringList> rows)
{
    replaceRows(rowsOf(std::move(rows)));
}

void ListerModel::appendRows(QList<QStringList> rows)
{
    addRows(rowsOf(std::move(rows)));
}

void ListerModel::setRows(const SharedRowTexts &rows)
{
    replaceRows(rowsOf(rows));
}

void ListerModel::appendRows(const SharedRowTexts &rows)
{
    addRows(rowsOf(rows));
}

void ListerModel::appendRow(QStringList row)
{
    const int position = rowCount();
    beginInsertRows(QModelIndex(), position, position);
    m_rows.append(Row{{}, 0, std::move(row)});
    endInsertRows();
}

void ListerModel::removeRowAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void ListerModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    Row &changing = m_rows[row];
    // The first edit of a shared row copies its whole row in and drops the source, so later reads
    // of this row no longer reach the shared texts.
    if (changing.source) {
        changing.texts = changing.source->row(changing.index);
        changing.source.reset();
    }
    QStringList &cells = changing.texts;
    // A short row is padded with empty cells up to `column`. A cell at or past the column count is
    // stored but not announced to views.
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    if (column < m_columnCount) {
        const QModelIndex changed = index(row, column);
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

QString ListerModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_rows.at(row).text(column);
}

QStringList ListerModel::row(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_rows.at(row).all();
}

QStringList ListerModel::columnTexts(int column) const
{
    QStringList texts;
    texts.reserve(m_rows.size());
    for (const Row &cells : m_rows)
        texts.append(cells.text(column));
    return texts;
}

int ListerModel::findRow(int column, const QString &text) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const Row &cells = m_rows.at(row);
        // Shared rows check the column against the source's width, and own rows only compare cells
        // they actually hold, so a missing cell never matches, not even an empty `text`.
        if (cells.source ? (column < cells.source->columnCount() && cells.text(column) == text)
                         : (column < cells.texts.size() && cells.texts.at(column) == text))
            return row;
    }
    return -1;
}

void ListerModel::reorderRows(const std::vector<int> &order)
{
    // An order of the wrong length is ignored; the entries must be a permutation of 0 to n−1.
    if (order.size() != static_cast<size_t>(m_rows.size()))
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> newPosition(order.size());
    QList<Row> reordered;
    reordered.reserve(m_rows.size());
    for (size_t position = 0; position < order.size(); ++position) {
        reordered.append(std::move(m_rows[order[position]]));
        // newPosition is the inverse map. With order {2,0,1}, old row 2 goes to position 0, old 0
        // to 1 and old 1 to 2, giving newPosition {1,2,0}.
        newPosition[static_cast<size_t>(order[position])] = static_cast<int>(position);
    }
    m_rows = std::move(reordered);

    // Persistent indexes, such as the selection and current item, move to their rows' new
    // positions between the layout signals and keep their columns.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newPosition[static_cast<size_t>(old.row())], old.column()));
    changePersistentIndexList(before, after);

    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
