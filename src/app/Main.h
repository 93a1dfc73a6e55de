#pragma once

#include "ImageList.h"
#include "config/MainWindowSettings.h"

#include <QMainWindow>

#include <array>

class QAction;
class QButtonGroup;
class QGroupBox;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

// The program's main window: the menu, the page toolbar and the seven pages
// stacked in the client area, exactly one of them in front.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    enum Page { PageCustomers, PageOrders, PageInvoices, PageContentManager, PageExpenditure, PageReporting, PageCharts };
    static constexpr int PageCount = 7;

    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Page switching; other pages call these to bring a page to the front.
    void ToolButtonCustomersClick();
    void ToolButtonOrdersClick();
    void ToolButtonInvoicesClick();
    void ToolButtonContentManagerClick();
    void ToolButtonExpenditureClick();
    void ToolButtonReportingClick();
    void ToolButtonChartsClick();

    Page currentPage() const;
    QToolButton *pageButton(Page page) const { return m_pageButtons.at(page); }
    QGroupBox *pageGroupBox(Page page) const { return m_pageGroupBoxes.at(page); }

    void LoadIcons();
    void LoadSettings();
    void SaveSettings();
    // The pages' remembered criteria of the "Options" section.
    MainWindowOptions &options() { return m_options; }

    bool Startup = true;

    QAction *Exit1 = nullptr;
    QAction *Settings1 = nullptr;
    QAction *CreateNewDatabase1 = nullptr;
    QAction *EditItemTypes1 = nullptr;
    QAction *EditExpenditureItemTypes1 = nullptr;
    QAction *QuickTutorialForUsingKalvora1 = nullptr;
    QAction *About1 = nullptr;

    QToolBar *ToolBarPages = nullptr;
    QToolButton *ToolButtonCustomers = nullptr;
    QToolButton *ToolButtonOrders = nullptr;
    QToolButton *ToolButtonInvoices = nullptr;
    QToolButton *ToolButtonContentManager = nullptr;
    QToolButton *ToolButtonExpenditure = nullptr;
    QToolButton *ToolButtonReporting = nullptr;
    QToolButton *ToolButtonCharts = nullptr;

    QGroupBox *GroupBoxCustomers = nullptr;
    QGroupBox *GroupBoxOrders = nullptr;
    QGroupBox *GroupBoxInvoices = nullptr;
    QGroupBox *GroupBoxContentManager = nullptr;
    QGroupBox *GroupBoxExpenditure = nullptr;
    QGroupBox *GroupBoxReporting = nullptr;
    QGroupBox *GroupBoxCharts = nullptr;

    ImageList ImageListTabIcons{QSize(32, 32)};
    ImageList ImageListButtons{QSize(24, 24)};
    ImageList ImageListOrdersLookUpCustomer{QSize(16, 16)};
    ImageList ImageListContentManagerButtons{QSize(24, 24)};

    QTimer *TimerSplash = nullptr;

    void Exit1Click();
    void Settings1Click();
    void CreateNewDatabase1Click();
    void EditItemTypes1Click();
    void EditExpenditureItemTypes1Click();
    void QuickTutorialForUsingKalvora1Click();
    void About1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void TimerSplashTimer();

    void createMenu();
    void createPageToolBar();
    void createPages();
    void switchToPage(Page page);
    void applyPageIcons();

    std::array<QToolButton *, PageCount> m_pageButtons{};
    std::array<QGroupBox *, PageCount> m_pageGroupBoxes{};
    QButtonGroup *m_pageButtonGroup = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    MainWindowOptions m_options;
    int m_panelCustomersOrdersContainerHeight = 448;
    bool m_destroyed = false;
};

// The main window, alive from program start to its end.
extern TFormMain *FormMain;
