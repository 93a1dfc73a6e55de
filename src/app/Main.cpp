#include "Main.h"

#include "app/shell/ProgramIcons.h"
#include "app/shell/AboutBox.h"
#include "app/shell/Version.h"
#include "content/FreeImageLoader.h"
#include "app/shell/ProgramFiles.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TFormMain *FormMain = nullptr;

namespace {

struct PageDescription {
    const char *buttonName;
    const char *buttonCaption;
    const char *hint;
    int imageIndex;
    const char *groupBoxName;
    const char *groupBoxCaption;
};

// In the order the buttons stand in the toolbar.
constexpr std::array<PageDescription, TFormMain::PageCount> pageDescriptions = {{
    {"ToolButtonCustomers", " Customers  ", "Customers", 0, "GroupBoxCustomers", " Customers: "},
    {"ToolButtonOrders", " Orders  ", "Orders", 1, "GroupBoxOrders", " Orders: "},
    {"ToolButtonInvoices", " Invoices  ", "Invoices", 6, "GroupBoxInvoices", " Invoices: "},
    {"ToolButtonContentManager", " Order Content Manager  ", "Order Content Manager", 2, "GroupBoxContentManager",
     " Order Contents: "},
    {"ToolButtonExpenditure", " Expenditure  ", "Expenditure", 4, "GroupBoxExpenditure", " Expenditure: "},
    {"ToolButtonReporting", " Reporting  ", "Reporting", 3, "GroupBoxReporting", " Reporting: "},
    {"ToolButtonCharts", " Charts  ", "Charts", 5, "GroupBoxCharts", " Charts: "},
}};

constexpr int pageButtonPadding = 8;
constexpr int pageButtonHeight = 38;
constexpr int splashDelayMs = 1000;
const QSize designClientSize(1016, 861);

void addIcons(ImageList &list, std::initializer_list<const char *> resourceNames)
{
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

TFormMain::TFormMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setMinimumSize(1024, 768);
    resize(designClientSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    createMenu();
    createPageToolBar();
    createPages();

    TimerSplash = new QTimer(this);
    TimerSplash->setObjectName(QStringLiteral("TimerSplash"));
    TimerSplash->setSingleShot(true);
    TimerSplash->setInterval(splashDelayMs);
    connect(TimerSplash, &QTimer::timeout, this, &TFormMain::TimerSplashTimer);

    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

void TFormMain::FormCreate()
{
    Startup = true;
    ShowAboutBoxAsSplash();
    // Without the library the built-in picture readers are used.
    LoadFreeImageLibrary();
    ToolButtonCustomersClick();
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
        SaveSettings();
    } catch (...) {
        // Leaving the program must not fail over its settings.
    }
    UnloadFreeImageLibrary();
}

void TFormMain::createMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    Exit1 = file->addAction(QStringLiteral("Exit"), this, &TFormMain::Exit1Click);
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setShortcut(QKeySequence::Quit);

    QMenu *options = menuBar()->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    Settings1 = options->addAction(QStringLiteral("Settings..."), this, &TFormMain::Settings1Click);
    Settings1->setObjectName(QStringLiteral("Settings1"));
    options->addSeparator();
    CreateNewDatabase1 =
        options->addAction(QStringLiteral("Create New Database..."), this, &TFormMain::CreateNewDatabase1Click);
    CreateNewDatabase1->setObjectName(QStringLiteral("CreateNewDatabase1"));
    options->addSeparator();
    EditItemTypes1 = options->addAction(QStringLiteral("Edit Item Types..."), this, &TFormMain::EditItemTypes1Click);
    EditItemTypes1->setObjectName(QStringLiteral("EditItemTypes1"));
    EditExpenditureItemTypes1 = options->addAction(QStringLiteral("Edit Expenditure Item Types..."), this,
                                                   &TFormMain::EditExpenditureItemTypes1Click);
    EditExpenditureItemTypes1->setObjectName(QStringLiteral("EditExpenditureItemTypes1"));
    // The two catalogue editors are not part of the program yet.
    EditItemTypes1->setEnabled(false);
    EditExpenditureItemTypes1->setEnabled(false);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QuickTutorialForUsingKalvora1 = help->addAction(QStringLiteral("Quick Tutorial For Using Kalvora..."), this,
                                                    &TFormMain::QuickTutorialForUsingKalvora1Click);
    QuickTutorialForUsingKalvora1->setObjectName(QStringLiteral("QuickTutorialForUsingKalvora1"));
    QuickTutorialForUsingKalvora1->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    About1 = help->addAction(QStringLiteral("About..."), this, &TFormMain::About1Click);
    About1->setObjectName(QStringLiteral("About1"));
}

void TFormMain::createPageToolBar()
{
    ToolBarPages = new QToolBar(this);
    ToolBarPages->setObjectName(QStringLiteral("ToolBarPages"));
    ToolBarPages->setMovable(false);
    ToolBarPages->setFloatable(false);
    ToolBarPages->setIconSize(QSize(32, 32));
    ToolBarPages->setContextMenuPolicy(Qt::PreventContextMenu);
    // The few pixels above the toolbar stand for the top margin panel.
    ToolBarPages->setContentsMargins(0, 3, 0, 0);
    addToolBar(Qt::TopToolBarArea, ToolBarPages);

    m_pageButtonGroup = new QButtonGroup(this);
    m_pageButtonGroup->setExclusive(true);
    for (int page = 0; page < PageCount; ++page) {
        const PageDescription &description = pageDescriptions.at(page);
        auto *button = new QToolButton(ToolBarPages);
        button->setObjectName(QLatin1String(description.buttonName));
        button->setText(QLatin1String(description.buttonCaption));
        button->setToolTip(QLatin1String(description.hint));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(32, 32));
        button->setFixedHeight(pageButtonHeight);
        button->setFocusPolicy(Qt::TabFocus);
        ToolBarPages->addWidget(button);
        m_pageButtonGroup->addButton(button, page);
        m_pageButtons.at(page) = button;
    }
    ToolButtonCustomers = m_pageButtons[PageCustomers];
    ToolButtonOrders = m_pageButtons[PageOrders];
    ToolButtonInvoices = m_pageButtons[PageInvoices];
    ToolButtonContentManager = m_pageButtons[PageContentManager];
    ToolButtonExpenditure = m_pageButtons[PageExpenditure];
    ToolButtonReporting = m_pageButtons[PageReporting];
    ToolButtonCharts = m_pageButtons[PageCharts];

    // In page order, as the buttons stand in the toolbar.
    const std::array<void (TFormMain::*)(), PageCount> clickHandlers = {
        &TFormMain::ToolButtonCustomersClick,   &TFormMain::ToolButtonOrdersClick,
        &TFormMain::ToolButtonInvoicesClick,    &TFormMain::ToolButtonContentManagerClick,
        &TFormMain::ToolButtonExpenditureClick, &TFormMain::ToolButtonReportingClick,
        &TFormMain::ToolButtonChartsClick,
    };
    for (int page = 0; page < PageCount; ++page)
        connect(m_pageButtons.at(page), &QToolButton::clicked, this, clickHandlers.at(page));
}

void TFormMain::createPages()
{
    m_pageStack = new QStackedWidget(this);
    m_pageStack->setObjectName(QStringLiteral("PanelPages"));
    for (int page = 0; page < PageCount; ++page) {
        const PageDescription &description = pageDescriptions.at(page);
        auto *groupBox = new QGroupBox(QLatin1String(description.groupBoxCaption), m_pageStack);
        groupBox->setObjectName(QLatin1String(description.groupBoxName));
        QFont frameFont = groupBox->font();
        frameFont.setBold(true);
        groupBox->setFont(frameFont);
        m_pageStack->addWidget(groupBox);
        m_pageGroupBoxes.at(page) = groupBox;
    }
    GroupBoxCustomers = m_pageGroupBoxes[PageCustomers];
    GroupBoxOrders = m_pageGroupBoxes[PageOrders];
    GroupBoxInvoices = m_pageGroupBoxes[PageInvoices];
    GroupBoxContentManager = m_pageGroupBoxes[PageContentManager];
    GroupBoxExpenditure = m_pageGroupBoxes[PageExpenditure];
    GroupBoxReporting = m_pageGroupBoxes[PageReporting];
    GroupBoxCharts = m_pageGroupBoxes[PageCharts];
    setCentralWidget(m_pageStack);
}

TFormMain::Page TFormMain::currentPage() const
{
    return static_cast<Page>(m_pageStack->currentIndex());
}

void TFormMain::switchToPage(Page page)
{
    QToolButton *button = m_pageButtons.at(page);
    // A click on the pressed button changes nothing. The exclusive group
    // keeps that button pressed, so the page in front tells the state.
    if (m_pageStack->currentWidget() == m_pageGroupBoxes.at(page) && button->isChecked())
        return;
    button->setChecked(true);
    if (!button->isChecked())
        return;
    m_pageStack->setCurrentWidget(m_pageGroupBoxes.at(page));
    for (QToolButton *other : m_pageButtons) {
        if (other != button)
            other->setChecked(false);
    }
}

void TFormMain::ToolButtonCustomersClick()
{
    switchToPage(PageCustomers);
}

void TFormMain::ToolButtonOrdersClick()
{
    switchToPage(PageOrders);
}

void TFormMain::ToolButtonInvoicesClick()
{
    switchToPage(PageInvoices);
}

void TFormMain::ToolButtonContentManagerClick()
{
    switchToPage(PageContentManager);
}

void TFormMain::ToolButtonExpenditureClick()
{
    switchToPage(PageExpenditure);
}

void TFormMain::ToolButtonReportingClick()
{
    switchToPage(PageReporting);
}

void TFormMain::ToolButtonChartsClick()
{
    switchToPage(PageCharts);
}

void TFormMain::LoadIcons()
{
    addIcons(ImageListTabIcons,
             {"03USER", "05REGISTER", "07THUMB", "28REPORT", "16COINS", "27CHART", "09DOCUMENT"});
    addIcons(ImageListButtons, {"20ADD", "21REFRESH", "08X", "22SEARCH", "19PRINTER"});
    addIcons(ImageListOrdersLookUpCustomer, {"23MAGNIFY"});
    addIcons(ImageListContentManagerButtons, {"24FOLDERCREATE", "25FOLDERBROWSE", "26FOLDERDELETE", "08X", "20ADD"});
    applyPageIcons();
}

void TFormMain::applyPageIcons()
{
    for (int page = 0; page < PageCount; ++page) {
        QToolButton *button = m_pageButtons.at(page);
        button->setIcon(ImageListTabIcons.icon(pageDescriptions.at(page).imageIndex));
        // As wide as icon and caption need, so that all seven buttons fit
        // the narrowest window.
        button->setFixedWidth(button->sizeHint().width() + pageButtonPadding);
    }
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow()
{
    if (!Startup)
        return;
    Startup = false;
    // Without a window manager the window may never become active; the
    // splash must close all the same.
    TimerSplash->start();
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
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
    CloseAboutBox();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void TFormMain::Exit1Click()
{
    close();
}

void TFormMain::QuickTutorialForUsingKalvora1Click()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpPagePath()));
}

void TFormMain::About1Click()
{
    ShowAboutBoxModal(this);
}
