#pragma once

#include "db/ListFill.h"
#include "shell/ProgressWindow.h"

#include <optional>

class ListerView;

// A list of the Orders page as the orders store's fill. The rows are
// gathered and replace the list's rows in one step when the fill is
// complete; a fill that an error ended leaves the list as it was. Above 100
// rows the progress window shows meanwhile.
class OrdersListFill : public ListFill {
public:
    explicit OrdersListFill(ListerView &list);

    void begin(int rowCount, const QString &progressText) override;
    void addRow(QStringList row) override;
    void end(bool complete) override;

private:
    ListerView &m_list;
    QList<QStringList> m_pending;
    std::optional<ProgressScope> m_progress;
};
