/*
 * Moves the main window's placement and the pages' remembered filter choices between the window
 * and the stored main window settings. LoadSettings hands the current state, with the style set to
 * maximized, to LoadMainWindowSettings. It then applies the result to the window and to the
 * Customers, Orders, Expenditure and Invoices pages. SaveSettings reads the same values back from
 * those pages before storing them. Both methods reach the pages through page(), so the pages must
 * exist first.
 */
#include "Main.h"

#include "pages/CustomersPage.h"
#include "pages/OrdersPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/InvoicesPage.h"

#include <QWindow>

namespace {

MainWindowPlacement placementOf(const QMainWindow &window, int panelHeight)
{
    // Maximized, minimized and full screen all count as not normal.
    const bool normal = !(window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // A maximized or minimized window stores the size it returns to.
    const QRect frame = normal ? window.frameGeometry() : window.normalGeometry();
    MainWindowPlacement placement;
    placement.Left = frame.left();
    placement.Top = frame.top();
    placement.Width = frame.width();
    placement.Height = frame.height();
    placement.Style = WindowStyleAtExit(window.windowState());
    placement.PanelCustomersOrdersContainerHeight = panelHeight;
    return placement;
}

} // namespace

void TFormMain::LoadSettings()
{
    MainWindowSettings current;
    current.placement = placementOf(*this, m_panelCustomersOrdersContainerHeight);
    // The style is forced to maximized, whatever state the window is in now.
    current.placement.Style = WindowStyleMaximized;
    current.options = m_options;

    const MainWindowSettings loaded = LoadMainWindowSettings(current);
    const MainWindowPlacement &placement = loaded.placement;
    move(placement.Left, placement.Top);
    // The stored size is raised to the minimum size, and keepOnScreen then pulls the window into
    // the free area. The state is set only after that, so the normal geometry is settled before
    // any maximizing.
    resize(qMax(placement.Width, minimumWidth()), qMax(placement.Height, minimumHeight()));
    keepOnScreen();
    setWindowState(placement.opensMaximized() ? Qt::WindowMaximized : Qt::WindowNoState);
    m_panelCustomersOrdersContainerHeight = placement.PanelCustomersOrdersContainerHeight;
    m_options = loaded.options;
    // The pages receive the options only after m_options has been replaced by the loaded ones.
    static_cast<CustomersPage *>(page(PageId::Customers))->setDisplayOnlyMatching(m_options.DisplayOnlyMatching);
    auto *orders = static_cast<OrdersPage *>(page(PageId::Orders));
    orders->setFilterCriteria(m_options.OrdersFilterBy, m_options.OrdersFilterListStatus);
    orders->setUpperHalfHeight(m_panelCustomersOrdersContainerHeight);
    static_cast<ExpenditurePage *>(page(PageId::Expenditure))->setFilterBy(m_options.ExpendituresFilterBy);
    static_cast<InvoicesPage *>(page(PageId::Invoices))->setFilterBy(m_options.InvoicesFilterBy);
}

void TFormMain::SaveSettings()
{
    m_options.DisplayOnlyMatching = static_cast<CustomersPage *>(page(PageId::Customers))->displayOnlyMatching();
    const auto *orders = static_cast<const OrdersPage *>(page(PageId::Orders));
    m_options.OrdersFilterBy = orders->filterByIndex();
    m_options.OrdersFilterListStatus = orders->filterStatusIndex();
    // Read before the placement is built, so the stored placement carries the Orders page's
    // current upper half height.
    m_panelCustomersOrdersContainerHeight = orders->upperHalfHeight();
    MainWindowSettings settings;
    settings.placement = placementOf(*this, m_panelCustomersOrdersContainerHeight);
    m_options.ExpendituresFilterBy = static_cast<ExpenditurePage *>(page(PageId::Expenditure))->filterBy();
    m_options.InvoicesFilterBy = static_cast<InvoicesPage *>(page(PageId::Invoices))->filterBy();
    settings.options = m_options;
    // Errors while leaving are ignored: there is nobody left to tell.
    SaveMainWindowSettings(settings);
}
