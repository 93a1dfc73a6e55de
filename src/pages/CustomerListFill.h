#pragma once

#include "db/CustomersStore.h"
#include "shell/ProgressWindow.h"

#include <optional>

class ListerView;

// The customer list of the Customers page as the store's sink. A fill is
// one update of the list: the rows are gathered and go into the model in
// one step at the end; above 100 rows the progress window shows meanwhile.
class CustomerListFill : public CustomerListSink {
public:
    explicit CustomerListFill(ListerView &list);

    // Empties the list; a selected customer is deselected first.
    void clearCustomers() override;
    void beginCustomers(int rowCount) override;
    void addCustomer(QStringList row) override;
    void addCustomers(const SharedRowTexts &rows) override;
    void endCustomers() override;

    // The rows the last fill added, in order.
    int lastFillRowCount() const { return m_lastFillRowCount; }

private:
    ListerView &m_list;
    QList<QStringList> m_pending;
    QList<SharedRowTexts> m_pendingBlocks;
    std::optional<ProgressScope> m_progress;
    int m_lastFillRowCount = 0;
};
