/*
 * Collects the rows the store sends between beginCustomers and endCustomers and hands them to the
 * list's model at the end: single rows first, then each shared block in arrival order.
 */
#include "CustomerListFill.h"

#include "shell/ListerView.h"

CustomerListFill::CustomerListFill(ListerView &list)
    : m_list(list)
{
}

void CustomerListFill::clearCustomers()
{
    m_list.selectionModel()->clear();
    m_list.listerModel()->clear();
}

void CustomerListFill::beginCustomers(int rowCount)
{
    // Rows left over from a fill that never reached endCustomers are dropped here.
    m_pending.clear();
    m_pendingBlocks.clear();
    m_pending.reserve(rowCount);
    m_progress.emplace(rowCount, CustomersStore::loadingText());
}

void CustomerListFill::addCustomer(QStringList row)
{
    m_pending.append(std::move(row));
    if (m_progress)
        m_progress->step();
}

void CustomerListFill::addCustomers(const SharedRowTexts &rows)
{
    m_pendingBlocks.append(rows);
    if (m_progress)
        m_progress->stepBy(rows->rowCount());
}

void CustomerListFill::endCustomers()
{
    // std::exchange empties both lists for the next fill; the count adds the single rows and the
    // rows of every block.
    m_lastFillRowCount = int(m_pending.size());
    m_list.listerModel()->appendRows(std::exchange(m_pending, {}));
    for (const SharedRowTexts &block : std::exchange(m_pendingBlocks, {})) {
        m_lastFillRowCount += block->rowCount();
        m_list.listerModel()->appendRows(block);
    }
    m_progress.reset();
}
