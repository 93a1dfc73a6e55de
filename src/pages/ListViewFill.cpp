#include "ListViewFill.h"

#include "shell/ListerView.h"

ListViewFill::ListViewFill(ListerView &list)
    : m_list(list)
{
}

void ListViewFill::begin(int rowCount, const QString &progressText)
{
    m_pending.clear();
    m_pending.reserve(rowCount);
    m_progress.emplace(rowCount, progressText);
}

void ListViewFill::addRow(QStringList row)
{
    m_pending.append(std::move(row));
    if (m_progress)
        m_progress->step();
}

void ListViewFill::end(bool complete)
{
    m_progress.reset();
    QList<QStringList> rows = std::exchange(m_pending, {});
    if (!complete)
        return;
    // The selected row goes first, so that the page lets go of its record.
    m_list.selectionModel()->clear();
    m_list.listerModel()->setRows(std::move(rows));
}
