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

void freeRows(QList<QStringList> rows)
{
    if (rows.size() < rowsFreedInBackground)
        return;
    auto leaving = std::make_shared<QList<QStringList>>(std::move(rows));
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
    while (m_alignments.size() <= column)
        m_alignments.append(defaultAlignment);
    m_alignments[column] = alignment;
    if (column < m_columnCount && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void ListerModel::clear()
{
    setRows({});
}

void ListerModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    QList<QStringList> previous = std::exchange(m_rows, std::move(rows));
    endResetModel();
    freeRows(std::move(previous));
}

void ListerModel::appendRows(QList<QStringList> rows)
{
    if (rows.isEmpty())
        return;
    if (m_rows.isEmpty()) {
        setRows(std::move(rows));
        return;
    }
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}

void ListerModel::appendRow(QStringList row)
{
    const int position = rowCount();
    beginInsertRows(QModelIndex(), position, position);
    m_rows.append(std::move(row));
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
    QStringList &cells = m_rows[row];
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
    return m_rows.at(row).value(column);
}

QStringList ListerModel::row(int row) const
{
    return m_rows.value(row);
}

QStringList ListerModel::columnTexts(int column) const
{
    QStringList texts;
    texts.reserve(m_rows.size());
    for (const QStringList &cells : m_rows)
        texts.append(cells.value(column));
    return texts;
}

int ListerModel::findRow(int column, const QString &text) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QStringList &cells = m_rows.at(row);
        if (column < cells.size() && cells.at(column) == text)
            return row;
    }
    return -1;
}

void ListerModel::reorderRows(const std::vector<int> &order)
{
    if (order.size() != static_cast<size_t>(m_rows.size()))
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> newPosition(order.size());
    QList<QStringList> reordered;
    reordered.reserve(m_rows.size());
    for (size_t position = 0; position < order.size(); ++position) {
        reordered.append(std::move(m_rows[order[position]]));
        newPosition[static_cast<size_t>(order[position])] = static_cast<int>(position);
    }
    m_rows = std::move(reordered);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newPosition[static_cast<size_t>(old.row())], old.column()));
    changePersistentIndexList(before, after);

    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
