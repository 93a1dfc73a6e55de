#include "ListViewFill.h"

#include "shell/ListerView.h"

ListViewFill::ListViewFill(ListerView &list)
    : m_list(list)
{
}

void ListViewFill::begin(int rowCount, const QString &progressText)
{
    m_pending.clear();
    m_pendingBlock.reset();
    m_pending.reserve(rowCount);
    m_progress.emplace(rowCount, progressText);
}

void ListViewFill::addRow(QStringList row)
{
    m_pending.append(std::move(row));
    if (m_progress)
        m_progress->step();
}

// Rows come one by one or as one block of shared texts, not both.
void ListViewFill::addRows(const SharedRowTexts &rows)
{
    if (m_pending.isEmpty() && !m_pendingBlock) {
        m_pendingBlock = rows;
        if (m_progress)
            m_progress->stepBy(rows->rowCount());
        return;
    }
    ListFill::addRows(rows);
}

void ListViewFill::end(bool complete)
{
    m_progress.reset();
    QList<QStringList> rows = std::exchange(m_pending, {});
    SharedRowTexts block = std::exchange(m_pendingBlock, {});
    if (!complete)
        return;
    // The selected row goes first, so that the page lets go of its record.
    m_list.selectionModel()->clear();
    if (block) {
        m_list.listerModel()->setRows(block);
        m_list.listerModel()->appendRows(std::move(rows));
    } else {
        m_list.listerModel()->setRows(std::move(rows));
    }
}
