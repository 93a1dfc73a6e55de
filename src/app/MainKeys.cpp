/*
 * Gives the main window its keyboard: a shortcut for each page slot, the previous and next page
 * keys, and the desktop's command keys on the pages' buttons. It also fits the window onto its
 * screen. createPageKeys reads each slot's button name and tooltip, so it needs m_pages filled
 * with its buttons first. stepPage keeps m_lastStep so that stepping continues from the page the
 * user asked for, even when showing that page put another page in front.
 */
#include "Main.h"

#include "pages/CustomersPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/InvoicesPage.h"
#include "pages/OrdersPage.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/ReportingPage.h"
#include "shell/CommandKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

namespace {
// What a window manager's title bar takes above the window.
constexpr int titleBarAllowance = 32;
} // namespace

void TFormMain::createPageKeys()
{
    // The slot's index gives the digit: slot 0 gets Ctrl+1 and slot 6 gets Ctrl+7. Qt::Key_1 +
    // index stays a digit key only for the first nine slots.
    for (qsizetype index = 0; index < qsizetype(m_pages.size()); ++index) {
        const PageSlot &slot = m_pages[std::size_t(index)];
        auto *action = new QAction(this);
        action->setObjectName(slot.button->objectName() + QStringLiteral("Key"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)));
        // The page id is captured by value, so the action refers to the page and not to the slot
        // in the vector.
        connect(action, &QAction::triggered, this, [this, id = slot.id] { showPage(id); });
        addAction(action);
        // The hint is rebuilt from the button's current tooltip and the new shortcut, so the
        // tooltip must already be set when this runs.
        slot.button->setToolTip(HintWithKey(slot.button->toolTip(), action->shortcut()));
    }
    auto *previous = new QAction(this);
    previous->setObjectName(QStringLiteral("PreviousPageKey"));
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    connect(previous, &QAction::triggered, this, [this] { stepPage(-1); });
    auto *next = new QAction(this);
    next->setObjectName(QStringLiteral("NextPageKey"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(next, &QAction::triggered, this, [this] { stepPage(1); });
    addActions({previous, next});
}

void TFormMain::stepPage(int step)
{
    const QList<PageId> ids = pageIds();
    PageId from = currentPage();
    // If the last step was redirected and nothing has changed since, counting starts from the page
    // originally asked for. Otherwise each further step would lead back to the same redirecting
    // page.
    if (m_lastStep && m_lastStep->landedOn == from)
        from = m_lastStep->askedFor;
    const qsizetype count = ids.size();
    // Adding count keeps the left side of % non-negative. Example with seven pages: step -1 from
    // index 0 gives (0 - 1 + 7) % 7 = 6, and step 1 from index 6 gives (6 + 1 + 7) % 7 = 0.
    const PageId to = ids.at((ids.indexOf(from) + step + count) % count);
    showPage(to);
    // Records the target and the page actually in front after showPage. The two differ when the
    // target page sent the user elsewhere.
    m_lastStep = PageStep{to, currentPage()};
}

void TFormMain::assignCommandKeys()
{
    // Each page is cast to its concrete class to reach its buttons. The last argument is the
    // widget the key is bound to.
    auto *customers = static_cast<CustomersPage *>(page(PageId::Customers));
    AssignCommandKey(customers->ToolButtonCustomersSearch, QKeySequence::Find, customers);
    AssignCommandKey(customers->ToolButtonCustomersAdd, QKeySequence::New, customers);
    AssignCommandKey(customers->ToolButtonCustomersUpdate, QKeySequence::Save, customers);

    // The order's commands everywhere on the page but in its lines' half,
    // where the same keys work on the lines.
    auto *orders = static_cast<OrdersPage *>(page(PageId::Orders));
    // Found by object name. The lines' New and Save keys are bound to this panel, while the
    // order's keys are bound to the whole page.
    auto *lines = orders->findChild<QWidget *>(QStringLiteral("PanelOrderDetailsContainer"));
    AssignCommandKey(orders->ToolButtonOrdersSearch, QKeySequence::Find, orders);
    AssignCommandKey(orders->ToolButtonOrdersAdd, QKeySequence::New, orders);
    AssignCommandKey(orders->ToolButtonOrdersUpdate, QKeySequence::Save, orders);
    AssignCommandKey(orders->ToolButtonOrdersPrint, QKeySequence::Print, orders);
    AssignCommandKey(orders->ToolButton12, QKeySequence::New, lines);
    AssignCommandKey(orders->ToolButton8, QKeySequence::Save, lines);

    auto *invoices = static_cast<InvoicesPage *>(page(PageId::Invoices));
    AssignCommandKey(invoices->ToolButtonInvoiceSearch, QKeySequence::Find, invoices);
    AssignCommandKey(invoices->ToolButtonInvoiceUpdate, QKeySequence::Save, invoices);
    AssignCommandKey(invoices->ToolButtonInvoicePrint, QKeySequence::Print, invoices);

    auto *expenditure = static_cast<ExpenditurePage *>(page(PageId::Expenditure));
    AssignCommandKey(expenditure->ButtonExpenditureSearch, QKeySequence::Find, expenditure);
    AssignCommandKey(expenditure->ButtonExpenditureAdd, QKeySequence::New, expenditure);
    AssignCommandKey(expenditure->ButtonExpenditureUpdate, QKeySequence::Save, expenditure);

    auto *reporting = static_cast<ReportingPage *>(page(PageId::Reporting));
    // Reporting and Charts put Refresh on their generate buttons, since they have no find, add or
    // save commands.
    AssignCommandKey(reporting->ButtonGenerateReport, QKeySequence::Refresh, reporting);
    AssignCommandKey(reporting->ToolButtonReportingPrint, QKeySequence::Print, reporting);

    auto *charts = static_cast<ChartsPage *>(page(PageId::Charts));
    AssignCommandKey(charts->ButtonChartsGenerate, QKeySequence::Refresh, charts);
    AssignCommandKey(charts->ToolButtonChartsPrint, QKeySequence::Print, charts);
}

void TFormMain::keepOnScreen()
{
    // Falls back to the primary screen while the window has no screen of its own. With no screen
    // at all, nothing is resized or moved.
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    // The size is capped at the free area less the title bar allowance and then raised to the
    // minimum size, so the minimum wins on a small screen. Example: a free area of 1920x1040 turns
    // a 2000x1100 window into 1920x1008.
    resize(size().boundedTo(available.size() - QSize(0, titleBarAllowance)).expandedTo(minimumSize()));
    // The left edge is clamped so that the right edge stays inside the area. When the window is
    // wider than the area, qMax makes the upper bound equal to the lower one, which pins the
    // window to the left edge. The top is clamped the same way, also subtracting the title bar
    // allowance.
    const int left = qBound(available.left(), x(), qMax(available.left(), available.right() + 1 - width()));
    const int top = qBound(available.top(), y(),
                           qMax(available.top(), available.bottom() + 1 - height() - titleBarAllowance));
    move(left, top);
}
