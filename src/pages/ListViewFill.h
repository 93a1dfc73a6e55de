#pragma once

#include "db/ListFill.h"
#include "shell/ProgressWindow.h"

#include <optional>

class ListerView;

// A page's list view as a store's fill (orders, order lines, invoices). The rows are
// gathered and replace the list's rows in one step when the fill is
// complete; a fill that an error ended leaves the list as it was. Above 100
// rows the progress window shows meanwhile.
class ListViewFill : public ListFill {
public:
    explicit ListViewFill(ListerView &list);

    void begin(int rowCount, const QString &progressText) override;
    void addRow(QStringList row) override;
    void addRows(const SharedRowTexts &rows) override;
    void end(bool complete) override;

private:
    ListerView &m_list;
    QList<QStringList> m_pending;
    SharedRowTexts m_pendingBlock;
    std::optional<ProgressScope> m_progress;
};
