/*
 * Tests the main window: its caption, menus and page toolbar, how pages come to the front by
 * button, key or menu, and how it reads and writes the Window and Options sections of the settings
 * file. Each test starts with no settings file because init deletes it, so anything not written by
 * the test comes from the window's defaults. Windows are built through makeWindow from the shared
 * m_settings. A test ends its window through m_window.reset(), and the tests read the settings
 * file only after that, since the window's settings are found written there once it is destroyed.
 * ScriptedDesktop and ScriptedMessageBoxes capture the window's URL and message requests so they
 * can be checked.
 */
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "pages/CustomersPage.h"
#include "pages/OrdersPage.h"
#include "shell/Version.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QGroupBox>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Registers PageId as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PageId)

namespace {

// Separators become "-" so one list comparison checks both the item texts and where the separators
// sit.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Collects the checked page buttons in pageIds order; tests compare it to a one-element list,
// which proves exactly one button is pressed.
QList<QToolButton *> pressedButtons(const TFormMain &window)
{
    QList<QToolButton *> pressed;
    for (PageId page : window.pageIds()) {
        if (window.pageButton(page)->isChecked())
            pressed.append(window.pageButton(page));
    }
    return pressed;
}

void removeSettingsFile()
{
    QFile::remove(GetSettingsFileName());
}

// Writes a normal placement of 40,30 and 700 x 500; the Style key is written only when style is
// given.
void writeWindowSection(const QString &style)
{
    IniFile ini(GetSettingsFileName());
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Left"), 40);
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Top"), 30);
    // Within the test screen (800 x 600), title bar included.
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Width"), 700);
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Height"), 500);
    // isNull, not isEmpty: only the default-constructed QString from the "missing" row leaves the
    // key out, while an empty string would still be written.
    if (!style.isNull())
        ini.writeString(QStringLiteral("Window"), QStringLiteral("Style"), style);
    QVERIFY(ini.save());
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so no earlier run's settings leak in.
    void init() { removeSettingsFile(); }
    // Destroying the window here makes it write its settings before the next init deletes the
    // file.
    void cleanup() { m_window.reset(); }
    void captionMenusAndToolbar();
    void customersPageInFrontAtStart();
    void pageSwitching_data();
    void pageSwitching();
    void clickingThePressedButtonChangesNothing();
    void contentPageWantsAnOrder();
    void windowStyleFromSettings_data();
    void windowStyleFromSettings();
    void windowStyleStoredAtExit_data();
    void windowStyleStoredAtExit();
    void optionsSectionRoundTrip();
    void placementBeyondTheScreenIsBroughtBack();
    void onlyThePageInFrontScrolls();
    void pageKeys_data();
    void pageKeys();
    void stepsGoOnPastAPageThatSendsTheUserBack();
    void menusOpenByTheirMnemonics();
    void helpWithoutBrowserNamesTheHelpFile();

private:
    // Builds a fresh window from m_settings; any earlier one is destroyed first.
    TFormMain &makeWindow();
    // The window shown and active, the focus in the customer's name box.
    QWidget *showWithFocusInCustomerName(TFormMain &window);

    // Shared by every window this test object builds.
    ProgramSettings m_settings{ProgramSettings::Environment{QStringLiteral("STUDIO1"), QString()}};
    std::unique_ptr<TFormMain> m_window;
};

// The desktop refuses every URL, so the F1 help request fails; the window must then warn once and
// name the help file it tried to open.
void MainWindowTest::helpWithoutBrowserNamesTheHelpFile()
{
    TFormMain &window = makeWindow();
    ScriptedDesktop desktop;
    desktop.setDefaultAnswer(false); // nothing on this computer opens a web page
    ScriptedMessageBoxes boxes;
    window.show();
    window.activateWindow();
    // The F1 key is only delivered once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(desktop.urls().size(), 1);
    const QString helpFile = desktop.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(helpFile).isFile(), qPrintable(helpFile));
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Warning);
    QVERIFY2(boxes.lastText().contains(QStringLiteral("no web browser")), qPrintable(boxes.lastText()));
    QVERIFY2(boxes.lastText().contains(helpFile), qPrintable(boxes.lastText()));
}

TFormMain &MainWindowTest::makeWindow()
{
    // Without this reset, the assignment below would build the new window before destroying the
    // old one, so the old window's settings write could come after the new window has read them.
    m_window.reset();
    m_window = std::make_unique<TFormMain>(m_settings);
    return *m_window;
}

void MainWindowTest::captionMenusAndToolbar()
{
    TFormMain &window = makeWindow();
    // The caption is "Kalvora " followed by the program's version text.
    QCOMPARE(window.windowTitle(), QStringLiteral("Kalvora ") + ProgramVersionText());

    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("&File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("&Options"));
    QCOMPARE(menus.at(2)->text(), QStringLiteral("&Help"));
    // Each "-" in these lists is a separator.
    QCOMPARE(actionTexts(menus.at(0)->menu()),
             (QStringList{QStringLiteral("&Export List..."), QStringLiteral("-"), QStringLiteral("E&xit")}));
    QCOMPARE(actionTexts(menus.at(1)->menu()),
             (QStringList{QStringLiteral("&Settings..."), QStringLiteral("-"), QStringLiteral("&Create New Database..."),
                          QStringLiteral("&Back Up Database..."), QStringLiteral("&Restore Database..."),
                          QStringLiteral("-"), QStringLiteral("Edit &Item Types..."),
                          QStringLiteral("Edit &Expenditure Item Types...")}));
    QCOMPARE(actionTexts(menus.at(2)->menu()),
             (QStringList{QStringLiteral("&Quick Tutorial For Using Kalvora..."), QStringLiteral("-"),
                          QStringLiteral("&About...")}));

    // Object names in the order the toolbar shows them.
    const QStringList expectedButtons{QStringLiteral("ToolButtonCustomers"), QStringLiteral("ToolButtonOrders"),
                                      QStringLiteral("ToolButtonInvoices"), QStringLiteral("ToolButtonContentManager"),
                                      QStringLiteral("ToolButtonExpenditure"), QStringLiteral("ToolButtonReporting"),
                                      QStringLiteral("ToolButtonCharts")};
    QStringList buttonsInToolbarOrder;
    // widgetForAction gives the widget the toolbar shows for each action; a null cast means a
    // widget that is not a tool button, which fails the check.
    for (QAction *action : window.ToolBarPages->actions()) {
        auto *button = qobject_cast<QToolButton *>(window.ToolBarPages->widgetForAction(action));
        QVERIFY(button);
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        buttonsInToolbarOrder.append(button->objectName());
    }
    QCOMPARE(buttonsInToolbarOrder, expectedButtons);
    // The expected text keeps its leading and trailing spaces.
    QCOMPARE(window.pageButton(PageId::ContentManager)->text(), QStringLiteral(" Order Content Manager  "));
    // Tooltips name the Ctrl+digit shortcuts that pageKeys exercises: 1 for Customers, 7 for
    // Charts.
    QCOMPARE(window.pageButton(PageId::Customers)->toolTip(), QStringLiteral("Customers (Ctrl+1)"));
    QCOMPARE(window.pageButton(PageId::Charts)->toolTip(), QStringLiteral("Charts (Ctrl+7)"));
    QCOMPARE(window.ImageListTabIcons.count(), 7);
    QCOMPARE(window.ImageListContentManagerButtons.count(), 5);
}

void MainWindowTest::customersPageInFrontAtStart()
{
    TFormMain &window = makeWindow();
    // With no settings file, the window starts on Customers.
    QCOMPARE(window.currentPage(), PageId::Customers);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(PageId::Customers)});
    QCOMPARE(window.page(PageId::Customers)->title(), QStringLiteral(" Customers: "));
    QCOMPARE(window.page(PageId::Customers)->objectName(), QStringLiteral("GroupBoxCustomers"));
    // QFontInfo resolves the font actually used, so this checks the bold the page really gets.
    QVERIFY(QFontInfo(window.page(PageId::Customers)->font()).bold());
}

// The Content Manager has no row because it sends the user on to Orders; contentPageWantsAnOrder
// covers it.
void MainWindowTest::pageSwitching_data()
{
    QTest::addColumn<PageId>("page");
    QTest::addColumn<QString>("groupBoxName");
    QTest::addColumn<QString>("groupBoxCaption");
    QTest::newRow("orders") << PageId::Orders << QStringLiteral("GroupBoxOrders") << QStringLiteral(" Orders: ");
    QTest::newRow("invoices") << PageId::Invoices << QStringLiteral("GroupBoxInvoices") << QStringLiteral(" Invoices: ");
    QTest::newRow("expenditure") << PageId::Expenditure << QStringLiteral("GroupBoxExpenditure")
                                 << QStringLiteral(" Expenditure: ");
    QTest::newRow("reporting") << PageId::Reporting << QStringLiteral("GroupBoxReporting")
                               << QStringLiteral(" Reporting: ");
    QTest::newRow("charts") << PageId::Charts << QStringLiteral("GroupBoxCharts") << QStringLiteral(" Charts: ");
    QTest::newRow("customers") << PageId::Customers << QStringLiteral("GroupBoxCustomers")
                               << QStringLiteral(" Customers: ");
}

void MainWindowTest::pageSwitching()
{
    QFETCH(PageId, page);
    QFETCH(QString, groupBoxName);
    QFETCH(QString, groupBoxCaption);
    TFormMain &window = makeWindow();
    window.show();
    // Start from another page so that every row really switches.
    window.showPage(page == PageId::Charts ? PageId::Orders : PageId::Charts);

    // The spy is made after the starting showPage, so it counts only the click's bring-to-front,
    // expected exactly once.
    QSignalSpy broughtToFront(window.page(page), &Page::broughtToFront);
    QTest::mouseClick(window.pageButton(page), Qt::LeftButton);
    QCOMPARE(broughtToFront.size(), 1);
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(page)});
    Page *front = window.page(page);
    QCOMPARE(front->objectName(), groupBoxName);
    QCOMPARE(front->title(), groupBoxCaption);
    QVERIFY(front->isVisible());
    // Every other page must be hidden, so only one page is visible at a time.
    for (PageId other : window.pageIds()) {
        if (other != page)
            QVERIFY(!window.page(other)->isVisible());
    }
}

// A second click on the checked button must neither bring the page forward again nor uncheck the
// button.
void MainWindowTest::clickingThePressedButtonChangesNothing()
{
    TFormMain &window = makeWindow();
    window.show();
    QSignalSpy broughtToFront(window.page(PageId::Invoices), &Page::broughtToFront);
    QTest::mouseClick(window.pageButton(PageId::Invoices), Qt::LeftButton);
    QTest::mouseClick(window.pageButton(PageId::Invoices), Qt::LeftButton);
    QCOMPARE(broughtToFront.size(), 1);
    QCOMPARE(window.currentPage(), PageId::Invoices);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(PageId::Invoices)});
    // Asking in code for the page already in front also leaves its button pressed.
    window.showPage(PageId::Invoices);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(PageId::Invoices)});
}

// The Order Content Manager comes to the front, finds no order selected on
// the Orders page and sends the user there.
void MainWindowTest::contentPageWantsAnOrder()
{
    TFormMain &window = makeWindow();
    window.show();
    // Made before the click so the warning is captured instead of shown.
    ScriptedMessageBoxes messages;
    QSignalSpy broughtToFront(window.page(PageId::ContentManager), &Page::broughtToFront);
    QTest::mouseClick(window.pageButton(PageId::ContentManager), Qt::LeftButton);
    // The page still comes to the front once before it sends the user away.
    QCOMPARE(broughtToFront.size(), 1);
    QCOMPARE(window.page(PageId::ContentManager)->objectName(), QStringLiteral("GroupBoxContentManager"));
    QCOMPARE(window.page(PageId::ContentManager)->title(), QStringLiteral(" Order Contents: "));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please select an order first!")});
    QCOMPARE(messages.requests().first().kind, MessageKind::Warning);
    // After the warning, Orders is in front and its button alone is pressed.
    QCOMPARE(window.currentPage(), PageId::Orders);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(PageId::Orders)});
}

// Only the exact text "wsMaximized" or a missing key gives a maximized window; any other text,
// "wsMinimized" included, opens at the stored normal size.
void MainWindowTest::windowStyleFromSettings_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << QStringLiteral("wsNormal") << false;
    QTest::newRow("any other text") << QStringLiteral("wsMinimized") << false;
    QTest::newRow("maximized") << QStringLiteral("wsMaximized") << true;
    // A null style leaves the Style key out, so the window falls back to maximized.
    QTest::newRow("missing") << QString() << true;
}

void MainWindowTest::windowStyleFromSettings()
{
    QFETCH(QString, style);
    QFETCH(bool, maximized);
    writeWindowSection(style);
    TFormMain &window = makeWindow();
    QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
    // Size is checked only when not maximized, because a maximized window's size depends on the
    // screen; 700 x 500 are the stored values.
    if (!maximized) {
        QCOMPARE(window.width(), 700);
        QCOMPARE(window.height(), 500);
    }
}

// Each row is a window state at exit and the Style text expected in the file; a minimized window
// is stored as "wsMaximized".
void MainWindowTest::windowStyleStoredAtExit_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stored");
    QTest::newRow("normal") << int(Qt::WindowNoState) << QStringLiteral("wsNormal");
    QTest::newRow("maximized") << int(Qt::WindowMaximized) << QStringLiteral("wsMaximized");
    QTest::newRow("minimized") << int(Qt::WindowMinimized) << QStringLiteral("wsMaximized");
}

void MainWindowTest::windowStyleStoredAtExit()
{
    QFETCH(int, state);
    QFETCH(QString, stored);
    // The width the window returns to, with or without its frame.
    QList<int> normalWidths;
    {
        TFormMain &window = makeWindow();
        window.show();
        // Measured before the state changes, giving the normal size; both the inner width and the
        // frame width are accepted as the stored Width.
        normalWidths = {window.width(), window.frameGeometry().width()};
        window.setWindowState(Qt::WindowStates(state));
        // Destroying the window here makes it write its Window section, which is read just below.
        m_window.reset();
    }
    IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.readString(QStringLiteral("Window"), QStringLiteral("Style"), QString()), stored);
    // Whatever the state at exit, the stored Width is the normal width, not the maximized or
    // minimized one.
    QVERIFY(normalWidths.contains(ini.readInteger(QStringLiteral("Window"), QStringLiteral("Width"), 0)));
    // The main window writes its sections as 8-bit text when it writes first.
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
}

// Options written to the file reach the window, and its Orders filter bar is written back when the
// window is destroyed.
void MainWindowTest::optionsSectionRoundTrip()
{
    {
        IniFile ini(GetSettingsFileName());
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("DisplayOnlyMatching"), false);
        ini.writeInteger(QStringLiteral("Options"), QStringLiteral("InvoicesFilterBy"), 1);
        ini.writeInteger(QStringLiteral("Options"), QStringLiteral("OrdersFilterListStatus"), 1);
        QVERIFY(ini.save());
    }
    {
        TFormMain &window = makeWindow();
        QCOMPARE(window.options().DisplayOnlyMatching, false);
        QCOMPARE(window.options().InvoicesFilterBy, 1);
        // The Orders page's filter bar shows the kept criteria and is what
        // is kept at the end.
        auto *orders = static_cast<OrdersPage *>(window.page(PageId::Orders));
        // OrdersFilterBy was not written, so "Today" is what the combo shows by default;
        // OrdersFilterListStatus 1 shows "Pending".
        QCOMPARE(orders->ComboBoxOrdersFilterBy->currentText(), QStringLiteral("Today"));
        QCOMPARE(orders->ComboBoxOrdersFilterListStatus->currentText(), QStringLiteral("Pending"));
        // Index 4 is expected back in the file as OrdersFilterBy, so the combo's index is what
        // gets stored.
        orders->ComboBoxOrdersFilterBy->setCurrentIndex(4);
        m_window.reset();
    }
    IniFile ini(GetSettingsFileName());
    // A -1 default tells a missing key apart from any stored index.
    QCOMPARE(ini.readInteger(QStringLiteral("Options"), QStringLiteral("OrdersFilterBy"), -1), 4);
    QCOMPARE(ini.readInteger(QStringLiteral("Options"), QStringLiteral("OrdersFilterListStatus"), -1), 1);
    // The default true means only a stored false can pass.
    QCOMPARE(ini.readBool(QStringLiteral("Options"), QStringLiteral("DisplayOnlyMatching"), true), false);
}

// A window kept elsewhere, larger than this screen, comes back whole: its
// title bar on the screen, its size within the screen's free area.
void MainWindowTest::placementBeyondTheScreenIsBroughtBack()
{
    {
        // Stored at -300,-200 and 2560 x 1440, as "wsNormal" so the window is not maximized and
        // must place itself within the screen.
        IniFile ini(GetSettingsFileName());
        ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Left"), -300);
        ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Top"), -200);
        ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Width"), 2560);
        ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Height"), 1440);
        ini.writeString(QStringLiteral("Window"), QStringLiteral("Style"), QStringLiteral("wsNormal"));
        QVERIFY(ini.save());
    }
    TFormMain &window = makeWindow();
    // The available geometry leaves out the areas the desktop keeps for itself, such as task bars.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(window.x())
                                                                 .arg(window.y()).arg(window.width())
                                                                 .arg(window.height())));
    QVERIFY(window.y() >= available.top());
}

// A window narrower than the Invoices page: that page scrolls sideways, the
// narrower Customers page fits and does not.
void MainWindowTest::onlyThePageInFrontScrolls()
{
    TFormMain &window = makeWindow();
    // With no settings file the window would open maximized, so it is set back to normal first so
    // the resize below takes effect.
    window.setWindowState(Qt::WindowNoState);
    window.show();
    // For example, minimum widths of 600 for Customers and 900 for Invoices give 750: wide enough
    // for Customers, too narrow for Invoices.
    const int between = (window.page(PageId::Customers)->minimumSizeHint().width()
                         + window.page(PageId::Invoices)->minimumSizeHint().width()) / 2;
    window.resize(between, 560);
    auto *scroller = window.findChild<QScrollArea *>(QStringLiteral("ScrollBoxPages"));
    QVERIFY(scroller);
    // QTRY_ waits for the layout to settle; a maximum of 0 means there is nothing to scroll
    // sideways.
    QTRY_COMPARE(scroller->horizontalScrollBar()->maximum(), 0);
    QTest::mouseClick(window.pageButton(PageId::Invoices), Qt::LeftButton);
    QTRY_VERIFY(scroller->horizontalScrollBar()->maximum() > 0);
    QTest::mouseClick(window.pageButton(PageId::Customers), Qt::LeftButton);
    QTRY_COMPARE(scroller->horizontalScrollBar()->maximum(), 0);
}

// Returns null if the window never becomes active, so callers must check; otherwise it returns
// whichever widget really took the focus.
QWidget *MainWindowTest::showWithFocusInCustomerName(TFormMain &window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    auto *name = static_cast<CustomersPage *>(window.page(PageId::Customers))->EditCustomerName;
    name->setFocus();
    return QApplication::focusWidget();
}

// Ctrl+1 on Customers keeps it in front, Ctrl+PgDown from Customers steps to Orders, and Ctrl+PgUp
// from the first page wraps around to the last, Charts.
void MainWindowTest::pageKeys_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<PageId>("page");
    QTest::newRow("Ctrl+2") << QKeyCombination(Qt::ControlModifier, Qt::Key_2) << PageId::Orders;
    QTest::newRow("Ctrl+3") << QKeyCombination(Qt::ControlModifier, Qt::Key_3) << PageId::Invoices;
    QTest::newRow("Ctrl+5") << QKeyCombination(Qt::ControlModifier, Qt::Key_5) << PageId::Expenditure;
    QTest::newRow("Ctrl+6") << QKeyCombination(Qt::ControlModifier, Qt::Key_6) << PageId::Reporting;
    QTest::newRow("Ctrl+7") << QKeyCombination(Qt::ControlModifier, Qt::Key_7) << PageId::Charts;
    QTest::newRow("Ctrl+1 on its page") << QKeyCombination(Qt::ControlModifier, Qt::Key_1) << PageId::Customers;
    QTest::newRow("Ctrl+PgDown") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown) << PageId::Orders;
    QTest::newRow("Ctrl+PgUp, around the start") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp)
                                                 << PageId::Charts;
}

// From a box on the Customers page, the keys bring the pages to the front
// as their buttons do, and leave the box as it was.
void MainWindowTest::pageKeys()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(PageId, page);
    TFormMain &window = makeWindow();
    QWidget *box = showWithFocusInCustomerName(window);
    QVERIFY(box);
    // The keys go to the line edit itself, so the shortcuts must work while a text box has the
    // focus.
    QTest::keyClick(box, keys.key(), keys.keyboardModifiers());
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(page)});
    QVERIFY(window.page(page)->isVisible());
    // The box stays empty: no shortcut key was typed into it.
    QCOMPARE(static_cast<CustomersPage *>(window.page(PageId::Customers))->EditCustomerName->text(), QString());
}

// The content page wants an order and sends the user to the Orders page;
// the next step goes on past the content page instead of back to it.
void MainWindowTest::stepsGoOnPastAPageThatSendsTheUserBack()
{
    // Toolbar order is Customers, Orders, Invoices, Content Manager, Expenditure. From Invoices,
    // Ctrl+PgDown reaches the Content Manager, which warns and sends the user to Orders. The next
    // Ctrl+PgDown then continues from the Content Manager's place to Expenditure, not from Orders.
    // Ctrl+PgUp from Expenditure bounces off it again to Orders, and the following Ctrl+PgUp
    // continues from its place to Invoices.
    TFormMain &window = makeWindow();
    ScriptedMessageBoxes messages;
    QVERIFY(showWithFocusInCustomerName(window));
    window.showPage(PageId::Invoices);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please select an order first!")});
    QCOMPARE(window.currentPage(), PageId::Orders);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(window.currentPage(), PageId::Expenditure);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(window.currentPage(), PageId::Orders);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(window.currentPage(), PageId::Invoices);
}

// Alt and a menu's underlined letter opens the menu, and types nothing into
// the focused box.
void MainWindowTest::menusOpenByTheirMnemonics()
{
    TFormMain &window = makeWindow();
    QWidget *box = showWithFocusInCustomerName(window);
    QVERIFY(box);
    // The Options menu is found by its object name.
    auto *options = window.findChild<QMenu *>(QStringLiteral("Options1"));
    QVERIFY(options);
    // Alt+O matches the "&Options" menu title.
    QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(options->isVisible());
    QCOMPARE(static_cast<CustomersPage *>(window.page(PageId::Customers))->EditCustomerName->text(), QString());
    // In the open menu, the item's letter chooses it.
    QSignalSpy settingsAsked(&window, &TFormMain::settingsRequested);
    QTest::keyClick(options, Qt::Key_S);
    QCOMPARE(settingsAsked.size(), 1);
    // Choosing the item closes the menu.
    QTRY_VERIFY(!options->isVisible());
}

KALVORA_TEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
