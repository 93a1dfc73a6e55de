#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/shell/Version.h"
#include "config/IniFile.h"
#include "config/SettingsFile.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QList<QToolButton *> pressedButtons(const TFormMain &window)
{
    QList<QToolButton *> pressed;
    for (int page = 0; page < TFormMain::PageCount; ++page) {
        if (window.pageButton(TFormMain::Page(page))->isChecked())
            pressed.append(window.pageButton(TFormMain::Page(page)));
    }
    return pressed;
}

void removeSettingsFile()
{
    QFile::remove(GetSettingsFileName());
}

void writeWindowSection(const QString &style)
{
    IniFile ini(GetSettingsFileName());
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Left"), 40);
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Top"), 30);
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Width"), 1100);
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Height"), 800);
    if (!style.isNull())
        ini.writeString(QStringLiteral("Window"), QStringLiteral("Style"), style);
    QVERIFY(ini.save());
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { removeSettingsFile(); }
    void captionMenusAndToolbar();
    void customersPageInFrontAtStart();
    void pageSwitching_data();
    void pageSwitching();
    void clickingThePressedButtonChangesNothing();
    void windowStyleFromSettings_data();
    void windowStyleFromSettings();
    void windowStyleStoredAtExit_data();
    void windowStyleStoredAtExit();
    void optionsSectionRoundTrip();
};

void MainWindowTest::captionMenusAndToolbar()
{
    TFormMain window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Kalvora ") + ProgramVersionText());
    QVERIFY(window.minimumWidth() >= 1024 && window.minimumHeight() >= 768);

    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("Options"));
    QCOMPARE(menus.at(2)->text(), QStringLiteral("Help"));
    QCOMPARE(actionTexts(menus.at(0)->menu()), QStringList{QStringLiteral("Exit")});
    QCOMPARE(actionTexts(menus.at(1)->menu()),
             (QStringList{QStringLiteral("Settings..."), QStringLiteral("-"), QStringLiteral("Create New Database..."),
                          QStringLiteral("-"), QStringLiteral("Edit Item Types..."),
                          QStringLiteral("Edit Expenditure Item Types...")}));
    QCOMPARE(actionTexts(menus.at(2)->menu()),
             (QStringList{QStringLiteral("Quick Tutorial For Using Kalvora..."), QStringLiteral("-"),
                          QStringLiteral("About...")}));

    const QStringList expectedButtons{QStringLiteral("ToolButtonCustomers"), QStringLiteral("ToolButtonOrders"),
                                      QStringLiteral("ToolButtonInvoices"), QStringLiteral("ToolButtonContentManager"),
                                      QStringLiteral("ToolButtonExpenditure"), QStringLiteral("ToolButtonReporting"),
                                      QStringLiteral("ToolButtonCharts")};
    QStringList buttonsInToolbarOrder;
    for (QAction *action : window.ToolBarPages->actions()) {
        auto *button = qobject_cast<QToolButton *>(window.ToolBarPages->widgetForAction(action));
        QVERIFY(button);
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        buttonsInToolbarOrder.append(button->objectName());
    }
    QCOMPARE(buttonsInToolbarOrder, expectedButtons);
    QCOMPARE(window.ToolButtonContentManager->text(), QStringLiteral(" Order Content Manager  "));
    QCOMPARE(window.ToolButtonCustomers->toolTip(), QStringLiteral("Customers"));
    QCOMPARE(window.ImageListTabIcons.count(), 7);
    QCOMPARE(window.ImageListContentManagerButtons.count(), 5);
}

void MainWindowTest::customersPageInFrontAtStart()
{
    TFormMain window;
    QCOMPARE(window.currentPage(), TFormMain::PageCustomers);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.ToolButtonCustomers});
    QCOMPARE(window.GroupBoxCustomers->title(), QStringLiteral(" Customers: "));
    QVERIFY(QFontInfo(window.GroupBoxCustomers->font()).bold());
}

void MainWindowTest::pageSwitching_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("groupBoxCaption");
    QTest::newRow("orders") << int(TFormMain::PageOrders) << QStringLiteral(" Orders: ");
    QTest::newRow("invoices") << int(TFormMain::PageInvoices) << QStringLiteral(" Invoices: ");
    QTest::newRow("content") << int(TFormMain::PageContentManager) << QStringLiteral(" Order Contents: ");
    QTest::newRow("expenditure") << int(TFormMain::PageExpenditure) << QStringLiteral(" Expenditure: ");
    QTest::newRow("reporting") << int(TFormMain::PageReporting) << QStringLiteral(" Reporting: ");
    QTest::newRow("charts") << int(TFormMain::PageCharts) << QStringLiteral(" Charts: ");
    QTest::newRow("customers") << int(TFormMain::PageCustomers) << QStringLiteral(" Customers: ");
}

void MainWindowTest::pageSwitching()
{
    QFETCH(int, page);
    QFETCH(QString, groupBoxCaption);
    TFormMain window;
    window.show();
    // Start from another page so that every row really switches.
    window.ToolButtonChartsClick();
    if (page == TFormMain::PageCharts)
        window.ToolButtonOrdersClick();

    QTest::mouseClick(window.pageButton(TFormMain::Page(page)), Qt::LeftButton);
    QCOMPARE(int(window.currentPage()), page);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.pageButton(TFormMain::Page(page))});
    QGroupBox *front = window.pageGroupBox(TFormMain::Page(page));
    QCOMPARE(front->title(), groupBoxCaption);
    QVERIFY(front->isVisible());
    for (int other = 0; other < TFormMain::PageCount; ++other) {
        if (other != page)
            QVERIFY(!window.pageGroupBox(TFormMain::Page(other))->isVisible());
    }
}

void MainWindowTest::clickingThePressedButtonChangesNothing()
{
    TFormMain window;
    window.show();
    QTest::mouseClick(window.ToolButtonInvoices, Qt::LeftButton);
    QTest::mouseClick(window.ToolButtonInvoices, Qt::LeftButton);
    QCOMPARE(window.currentPage(), TFormMain::PageInvoices);
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.ToolButtonInvoices});
    window.ToolButtonInvoicesClick();
    QCOMPARE(pressedButtons(window), QList<QToolButton *>{window.ToolButtonInvoices});
}

void MainWindowTest::windowStyleFromSettings_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << QStringLiteral("wsNormal") << false;
    QTest::newRow("any other text") << QStringLiteral("wsMinimized") << false;
    QTest::newRow("maximized") << QStringLiteral("wsMaximized") << true;
    QTest::newRow("missing") << QString() << true;
}

void MainWindowTest::windowStyleFromSettings()
{
    QFETCH(QString, style);
    QFETCH(bool, maximized);
    writeWindowSection(style);
    TFormMain window;
    QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
    if (!maximized) {
        QCOMPARE(window.width(), 1100);
        QCOMPARE(window.height(), 800);
    }
}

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
    {
        TFormMain window;
        window.show();
        window.setWindowState(Qt::WindowStates(state));
    }
    IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.readString(QStringLiteral("Window"), QStringLiteral("Style"), QString()), stored);
    QVERIFY(ini.readInteger(QStringLiteral("Window"), QStringLiteral("Width"), 0) >= 1024);
    // The main window writes its sections as 8-bit text when it writes first.
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
}

void MainWindowTest::optionsSectionRoundTrip()
{
    {
        IniFile ini(GetSettingsFileName());
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("DisplayOnlyMatching"), false);
        ini.writeInteger(QStringLiteral("Options"), QStringLiteral("InvoicesFilterBy"), 1);
        QVERIFY(ini.save());
    }
    {
        TFormMain window;
        QCOMPARE(window.options().DisplayOnlyMatching, false);
        QCOMPARE(window.options().InvoicesFilterBy, 1);
        QCOMPARE(window.options().OrdersFilterBy, 1);
        window.options().OrdersFilterBy = 4;
    }
    IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.readInteger(QStringLiteral("Options"), QStringLiteral("OrdersFilterBy"), -1), 4);
    QCOMPARE(ini.readBool(QStringLiteral("Options"), QStringLiteral("DisplayOnlyMatching"), true), false);
}

KALVORA_TEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
