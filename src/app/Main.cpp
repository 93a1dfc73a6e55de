/*
 * Builds and runs the main window: a toolbar of checkable page buttons above a scroll area holding
 * a stacked widget with one page for each row of pageRows. Each page is kept in a PageSlot with
 * its id, icon index, button and widget; slotOf, page and currentPage find slots by id or by the
 * widget in front. The constructor builds the menus, pages, keys and connections and sizes the
 * window, then FormCreate shows the splash and loads settings and icons. The first show fills the
 * lists and starts the timer that closes the splash; closing asks each page about pending edits,
 * and FormDestroy saves and shuts down once.
 */
#include "Main.h"

#include "content/FreeImageLoader.h"
#include "content/ui/ContentManagerPage.h"
#include "pages/CustomersPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/InvoicesPage.h"
#include "pages/OrdersPage.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/ReportingPage.h"
#include "shell/AboutBox.h"
#include "shell/AccessibleNames.h"
#include "shell/BusyCursor.h"
#include "shell/ListExport.h"
#include "shell/ProgramFiles.h"
#include "shell/ProgramIcons.h"
#include "shell/Version.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One instance of this template per page class fills the make field of a row, so adding a page
// needs no other factory.
template <typename PageClass>
Page *makePage(const PageContext &context, QWidget *parent)
{
    return new PageClass(context, parent);
}

struct PageRow {
    PageId id;
    const char *buttonName;
    const char *buttonCaption;
    const char *hint;
    int imageIndex; // in ImageListTabIcons
    Page *(*make)(const PageContext &, QWidget *parent);
};

// The pages, in the order their buttons stand in the toolbar. A new page
// is a class deriving from Page and one row here.
const PageRow pageRows[] = {
    {PageId::Customers, "ToolButtonCustomers", " Customers  ", "Customers", 0, &makePage<CustomersPage>},
    {PageId::Orders, "ToolButtonOrders", " Orders  ", "Orders", 1, &makePage<OrdersPage>},
    {PageId::Invoices, "ToolButtonInvoices", " Invoices  ", "Invoices", 6, &makePage<InvoicesPage>},
    {PageId::ContentManager, "ToolButtonContentManager", " Order Content Manager  ", "Order Content Manager", 2,
     &makePage<ContentManagerPage>},
    {PageId::Expenditure, "ToolButtonExpenditure", " Expenditure  ", "Expenditure", 4, &makePage<ExpenditurePage>},
    {PageId::Reporting, "ToolButtonReporting", " Reporting  ", "Reporting", 3, &makePage<ReportingPage>},
    {PageId::Charts, "ToolButtonCharts", " Charts  ", "Charts", 5, &makePage<ChartsPage>},
};

// Added to each page button's size hint width in applyPageIcons.
constexpr int pageButtonPadding = 8;
constexpr int pageButtonHeight = 38;
// The splash closes this long after the first show or after the latest activation, whichever
// starts the timer last.
constexpr int splashDelayMs = 1000;
// The least window size; the constructor widens it when a page's layout needs more.
const QSize designClientSize(1016, 861);
// Beside a page: the frames around the client area.
constexpr int pageMargin = 8;

void addIcons(ImageList &list, std::initializer_list<const char *> resourceNames)
{
    // Cleared first, so calling LoadIcons again replaces the lists rather than appending to them.
    list.clear();
    for (const char *name : resourceNames) {
        const QIcon icon = ProgramIcon(QLatin1String(name));
        // A missing icon ends the loading; what was added so far stays.
        if (icon.isNull())
            return;
        list.add(icon);
    }
}

} // namespace

TFormMain::TFormMain(ProgramSettings &settings, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(settings)
{
    // createPages must run before createPageKeys and connectPages, because they look pages up by
    // slot and slotOf has no answer for an id without one.
    setObjectName(QStringLiteral("FormMain"));
    NameComboBoxListsAfterTheirBoxes();
    createMenu();
    createPages();
    createPageKeys();
    connectPages();
    assignCommandKeys();
    // Wide enough for every page in the desktop's font, within the screen.
    resize(designClientSize.expandedTo(QSize(widestPage() + pageMargin, 0)));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    keepOnScreen();

    // Made before FormCreate; FormShow and FormActivate only restart it, and it stops after one
    // timeout.
    TimerSplash = new QTimer(this);
    TimerSplash->setObjectName(QStringLiteral("TimerSplash"));
    TimerSplash->setSingleShot(true);
    TimerSplash->setInterval(splashDelayMs);
    connect(TimerSplash, &QTimer::timeout, this, &TFormMain::TimerSplashTimer);

    FormCreate();
}

TFormMain::~TFormMain()
{
    // Safe to reach more than once: FormDestroy returns at once after its first run.
    FormDestroy();
}

void TFormMain::FormCreate()
{
    // Marks the first show still to come, so FormShow does its start-up work only once.
    Startup = true;
    ShowAboutBoxAsSplash();
    // Without the library the built-in picture readers are used.
    LoadFreeImageLibrary();
    showPage(PageId::Customers);
    LoadSettings();
    LoadIcons();
    setWindowTitle(QStringLiteral("Kalvora ") + ProgramVersionText());
}

void TFormMain::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        // Settings are saved before the pages are shut down.
        SaveSettings();
    } catch (...) {
        // Leaving the program must not fail over its settings.
    }
    for (const PageSlot &slot : m_pages)
        slot.page->shutDown();
    UnloadFreeImageLibrary();
}

void TFormMain::createMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    ExportList1 = file->addAction(QStringLiteral("&Export List..."), this, &TFormMain::ExportList1Click);
    ExportList1->setObjectName(QStringLiteral("ExportList1"));
    // The Export item is enabled afresh each time the File menu opens, from whether the page in
    // front offers a list.
    connect(file, &QMenu::aboutToShow, this,
            [this] { ExportList1->setEnabled(page(currentPage())->exportableList() != nullptr); });
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, &TFormMain::Exit1Click);
    Exit1->setObjectName(QStringLiteral("Exit1"));
    // The platform's standard Quit key; Exit1Click goes through close(), so pending edits are
    // asked about.
    Exit1->setShortcut(QKeySequence::Quit);

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("Options1"));
    Settings1 = options->addAction(QStringLiteral("&Settings..."), this, &TFormMain::Settings1Click);
    Settings1->setObjectName(QStringLiteral("Settings1"));
    options->addSeparator();
    CreateNewDatabase1 =
        options->addAction(QStringLiteral("&Create New Database..."), this, &TFormMain::CreateNewDatabase1Click);
    CreateNewDatabase1->setObjectName(QStringLiteral("CreateNewDatabase1"));
    BackUpDatabase1 =
        options->addAction(QStringLiteral("&Back Up Database..."), this, &TFormMain::BackUpDatabase1Click);
    BackUpDatabase1->setObjectName(QStringLiteral("BackUpDatabase1"));
    RestoreDatabase1 =
        options->addAction(QStringLiteral("&Restore Database..."), this, &TFormMain::RestoreDatabase1Click);
    RestoreDatabase1->setObjectName(QStringLiteral("RestoreDatabase1"));
    options->addSeparator();
    EditItemTypes1 = options->addAction(QStringLiteral("Edit &Item Types..."), this, &TFormMain::EditItemTypes1Click);
    EditItemTypes1->setObjectName(QStringLiteral("EditItemTypes1"));
    EditExpenditureItemTypes1 = options->addAction(QStringLiteral("Edit &Expenditure Item Types..."), this,
                                                   &TFormMain::EditExpenditureItemTypes1Click);
    EditExpenditureItemTypes1->setObjectName(QStringLiteral("EditExpenditureItemTypes1"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QuickTutorialForUsingKalvora1 = help->addAction(QStringLiteral("&Quick Tutorial For Using Kalvora..."), this,
                                                    &TFormMain::QuickTutorialForUsingKalvora1Click);
    QuickTutorialForUsingKalvora1->setObjectName(QStringLiteral("QuickTutorialForUsingKalvora1"));
    QuickTutorialForUsingKalvora1->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    About1 = help->addAction(QStringLiteral("&About..."), this, &TFormMain::About1Click);
    About1->setObjectName(QStringLiteral("About1"));
}

void TFormMain::createPages()
{
    ToolBarPages = new QToolBar(this);
    ToolBarPages->setObjectName(QStringLiteral("ToolBarPages"));
    ToolBarPages->setWindowTitle(QStringLiteral("Pages"));
    ToolBarPages->setAccessibleName(QStringLiteral("Pages"));
    ToolBarPages->setMovable(false);
    ToolBarPages->setFloatable(false);
    ToolBarPages->setIconSize(QSize(32, 32));
    ToolBarPages->setContextMenuPolicy(Qt::PreventContextMenu);
    // The few pixels above the toolbar stand for the top margin panel.
    ToolBarPages->setContentsMargins(0, 3, 0, 0);
    addToolBar(Qt::TopToolBarArea, ToolBarPages);

    m_pageButtonGroup = new QButtonGroup(this);
    // Only one page button can be pressed at a time.
    m_pageButtonGroup->setExclusive(true);
    // A page larger than the window scrolls.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("ScrollBoxPages"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The stack is resized to the viewport; a page wider or taller than it makes the area scroll.
    scroller->setWidgetResizable(true);
    // The controls of the page take the focus; the area follows them.
    scroller->setFocusPolicy(Qt::NoFocus);
    m_pageStack = new QStackedWidget(scroller);
    m_pageStack->setObjectName(QStringLiteral("PanelPages"));
    scroller->setWidget(m_pageStack);
    setCentralWidget(scroller);

    // Every page gets references to the same settings and to this window.
    const PageContext context{m_settings, *this};
    for (const PageRow &row : pageRows) {
        QToolButton *button = createPageButton(QLatin1String(row.buttonName), QLatin1String(row.buttonCaption),
                                               QLatin1String(row.hint));
        Page *page = row.make(context, m_pageStack);
        m_pageStack->addWidget(page);
        // Slots keep the order of pageRows, which is the order closeEvent asks the pages in.
        m_pages.push_back({row.id, row.imageIndex, button, page});
        // Each button's lambda keeps its own page id by value.
        connect(button, &QToolButton::clicked, this, [this, id = row.id] { showPage(id); });
    }
    // Size policies follow the front page each time it changes, and once now for the first page.
    connect(m_pageStack, &QStackedWidget::currentChanged, this, &TFormMain::sizePagesToFront);
    sizePagesToFront();
}

// Reads each page layout's total minimum width, so a page without a layout adds nothing and the
// result is 0 when no page has one.
int TFormMain::widestPage() const
{
    int widest = 0;
    for (const PageSlot &slot : m_pages) {
        // The page's own least size, whatever the size policy says now.
        if (QLayout *layout = slot.page->layout())
            widest = qMax(widest, layout->totalMinimumSize().width());
    }
    return widest;
}

void TFormMain::sizePagesToFront()
{
    for (const PageSlot &slot : m_pages) {
        // Hidden pages get Ignored so their sizes do not count; only the front page's preferred
        // size sizes the stack and the scroll area.
        const auto policy = slot.page == m_pageStack->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        slot.page->setSizePolicy(policy, policy);
    }
}

// What crosses between the pages, and what the main window hands to them.
void TFormMain::connectPages()
{
    // The static casts hold only while pageRows pairs Customers with CustomersPage and Orders with
    // OrdersPage.
    auto *customers = static_cast<CustomersPage *>(page(PageId::Customers));
    auto *orders = static_cast<OrdersPage *>(page(PageId::Orders));
    connect(customers, &CustomersPage::customerHandedToOrders, orders, &OrdersPage::takeCustomer);
    connect(customers, &CustomersPage::customerWithdrawnFromOrders, orders, &OrdersPage::withdrawCustomer);
    connect(customers, &CustomersPage::ordersCustomerNameCleared, orders, &OrdersPage::clearCustomerName);
    connect(orders, &OrdersPage::customerLookUpRequested, customers, &CustomersPage::LookUpCustomer);
    connect(this, &TFormMain::itemTypesChanged, orders, &OrdersPage::ReloadItemTypes);
    connect(this, &TFormMain::settingsListsChanged, orders, &OrdersPage::CopySettingsLists);
}

QToolButton *TFormMain::createPageButton(const QString &name, const QString &caption, const QString &hint)
{
    // The button's parent is the toolbar, and it joins the exclusive group so pressing one
    // releases the others.
    auto *button = new QToolButton(ToolBarPages);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    // The caption is padded for the eye only.
    button->setAccessibleName(caption.trimmed());
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(32, 32));
    button->setFixedHeight(pageButtonHeight);
    // Reached by Tab but not focused by a click, so clicking a page button leaves the focus to the
    // page's controls.
    button->setFocusPolicy(Qt::TabFocus);
    ToolBarPages->addWidget(button);
    m_pageButtonGroup->addButton(button);
    return button;
}

const TFormMain::PageSlot &TFormMain::slotOf(PageId page) const
{
    // Searches in toolbar order; an id with no slot reaches Q_UNREACHABLE, which is undefined
    // behaviour.
    for (const PageSlot &slot : m_pages) {
        if (slot.id == page)
            return slot;
    }
    Q_UNREACHABLE();
}

PageId TFormMain::currentPage() const
{
    // The widget in front must be one of the pages; otherwise this also reaches Q_UNREACHABLE.
    for (const PageSlot &slot : m_pages) {
        if (slot.page == m_pageStack->currentWidget())
            return slot.id;
    }
    Q_UNREACHABLE();
}

QToolButton *TFormMain::pageButton(PageId page) const
{
    return slotOf(page).button;
}

Page *TFormMain::page(PageId page) const
{
    return slotOf(page).page;
}

QList<PageId> TFormMain::pageIds() const
{
    QList<PageId> ids;
    for (const PageSlot &slot : m_pages)
        ids.append(slot.id);
    return ids;
}

std::optional<qint32> TFormMain::selectedCustomerId() const
{
    // Answers for the Customers page whichever page is in front; the same holds for
    // selectedOrderId.
    return static_cast<const CustomersPage *>(page(PageId::Customers))->selectedCustomerId();
}

std::optional<qint32> TFormMain::selectedOrderId() const
{
    return static_cast<const OrdersPage *>(page(PageId::Orders))->selectedOrderId();
}

void TFormMain::showPage(PageId page)
{
    const PageSlot &slot = slotOf(page);
    // A click on the pressed button changes nothing. The exclusive group
    // keeps that button pressed, so the page in front tells the state.
    if (m_pageStack->currentWidget() == slot.page && slot.button->isChecked())
        return;
    slot.button->setChecked(true);
    // Goes on only when the button really became checked; otherwise the page in front stays as it
    // was.
    if (!slot.button->isChecked())
        return;
    m_pageStack->setCurrentWidget(slot.page);
    // Releases every other button explicitly rather than leaving it to the group alone.
    for (const PageSlot &other : m_pages) {
        if (other.button != slot.button)
            other.button->setChecked(false);
    }
    // Before the page is told: a page that sends the user elsewhere moves
    // the focus on with it.
    slot.page->focusFirstControl();
    // bringToFront comes last, after the stack shows the page and the focus has moved.
    slot.page->bringToFront();
}

void TFormMain::LoadIcons()
{
    // The order of names is the order imageIndex in pageRows counts: Invoices has index 6 and so
    // gets the seventh name, "09DOCUMENT".
    addIcons(ImageListTabIcons,
             {"03USER", "05REGISTER", "07THUMB", "28REPORT", "16COINS", "27CHART", "09DOCUMENT"});
    addIcons(ImageListButtons, {"20ADD", "21REFRESH", "08X", "22SEARCH", "19PRINTER"});
    addIcons(ImageListOrdersLookUpCustomer, {"23MAGNIFY"});
    addIcons(ImageListContentManagerButtons, {"24FOLDERCREATE", "25FOLDERBROWSE", "26FOLDERDELETE", "08X", "20ADD"});
    // Widths are set after the icons, because each button's size hint includes its icon.
    applyPageIcons();
}

void TFormMain::applyPageIcons()
{
    for (const PageSlot &slot : m_pages) {
        slot.button->setIcon(ImageListTabIcons.icon(slot.imageIndex));
        // As wide as icon and caption need, so that all seven buttons fit
        // the narrowest window.
        slot.button->setFixedWidth(slot.button->sizeHint().width() + pageButtonPadding);
    }
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Called on every show event; FormShow itself acts only on the first one.
    FormShow();
}

void TFormMain::FormShow()
{
    if (!Startup)
        return;
    Startup = false;
    {
        // The busy cursor lasts until the end of this block, before the splash timer starts.
        const BusyCursor busy;
        // The item lists of the Orders and Expenditure pages from the two
        // catalogue editors.
        ReloadItemTypes();
        ReloadExpenditureItemTypes();
        auto *customers = static_cast<CustomersPage *>(page(PageId::Customers));
        try {
            // At start the full customer list is loaded only when the page is not set to show
            // matching customers alone.
            if (!customers->displayOnlyMatching())
                customers->loadAllCustomers();
        } catch (...) {
            // The first show goes on without the list; every later
            // operation reports its own error.
        }
    }
    // Without a window manager the window may never become active; the
    // splash must close all the same.
    TimerSplash->start();
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only activations that make this window active restart the splash timer.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormMain::FormActivate()
{
    TimerSplash->start();
}

void TFormMain::TimerSplashTimer()
{
    TimerSplash->stop();
    // The splash closes once, splashDelayMs after the timer was last started.
    CloseAboutBox();
}

// Quitting asks about every page's changes that were not stored, each page
// brought to the front while it asks; staying on one keeps the program open.
void TFormMain::closeEvent(QCloseEvent *event)
{
    // Pages are asked in toolbar order; the first that refuses stops the close, and later pages
    // are not asked.
    for (const PageSlot &slot : m_pages) {
        if (!slot.page->hasPendingEdits())
            continue;
        // Brought to the front before it asks, so the user sees the edits the question is about.
        showPage(slot.id);
        if (!slot.page->settlePendingEdits()) {
            event->ignore();
            return;
        }
    }
    // Reached only when every page settled its edits; the base class then accepts the close.
    QMainWindow::closeEvent(event);
}

void TFormMain::ExportList1Click()
{
    // Does nothing when the page in front offers no list.
    if (const ListerView *list = page(currentPage())->exportableList())
        ExportListToCsv(this, *list);
}

void TFormMain::Exit1Click()
{
    // Goes through closeEvent, so pending edits are asked about as when the window is closed.
    close();
}

void TFormMain::QuickTutorialForUsingKalvora1Click()
{
    OpenHelpPage(this);
}

void TFormMain::About1Click()
{
    ShowAboutBoxModal(this);
}
