#pragma once

#include "ImageList.h"
#include "config/MainWindowSettings.h"
#include "shell/Page.h"

#include <QMainWindow>

#include <optional>
#include <vector>

class ProgramSettings;
class QAction;
class QButtonGroup;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

// The program's main window: the menu, the page toolbar and the seven pages
// stacked in the client area, exactly one of them in front.
class TFormMain : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    explicit TFormMain(ProgramSettings &settings, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Page switching, as the page buttons do it: nothing when the page is in
    // front already; otherwise its button is pressed, the page comes to the
    // front and is told so.
    void showPage(PageId page) override;
    std::optional<qint32> selectedCustomerId() const override;
    std::optional<qint32> selectedOrderId() const override;
    PageId currentPage() const;
    QToolButton *pageButton(PageId page) const;
    Page *page(PageId page) const;
    // The pages in the order of their buttons.
    QList<PageId> pageIds() const;

    void LoadIcons();
    void LoadSettings();
    void SaveSettings();
    // The pages' remembered criteria of the "Options" section.
    MainWindowOptions &options() { return m_options; }

    bool Startup = true;

    QAction *ExportList1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Settings1 = nullptr;
    QAction *CreateNewDatabase1 = nullptr;
    QAction *BackUpDatabase1 = nullptr;
    QAction *RestoreDatabase1 = nullptr;
    QAction *EditItemTypes1 = nullptr;
    QAction *EditExpenditureItemTypes1 = nullptr;
    QAction *QuickTutorialForUsingKalvora1 = nullptr;
    QAction *About1 = nullptr;

    QToolBar *ToolBarPages = nullptr;

    ImageList ImageListTabIcons{QSize(32, 32)};
    ImageList ImageListButtons{QSize(24, 24)};
    ImageList ImageListOrdersLookUpCustomer{QSize(16, 16)};
    ImageList ImageListContentManagerButtons{QSize(24, 24)};

    QTimer *TimerSplash = nullptr;

    // "Export List...": the list of the page in front (the one with the
    // focus where a page has two) as a CSV file; off on a page without one.
    void ExportList1Click();
    void Exit1Click();
    void Settings1Click();
    void CreateNewDatabase1Click();
    void BackUpDatabase1Click();
    void RestoreDatabase1Click();
    void EditItemTypes1Click();
    void EditExpenditureItemTypes1Click();
    void QuickTutorialForUsingKalvora1Click();
    void About1Click();

    // After the item type editor closed, whatever the button: the Orders
    // page refills its item list from the editor's catalogue.
    void ReloadItemTypes();
    // After the expenditure item editor closed: the Expenditure page refills
    // its item list.
    void ReloadExpenditureItemTypes();
    // The Orders page copies the settings' VAT and payment mode lists: when
    // the settings dialog was made, confirmed or cancelled.
    void CopySettingsLists();
    // The settings dialog was confirmed: the content manager rebuilds its
    // thumbnails (a new size takes effect) and the lists are copied.
    void SettingsConfirmed();
    // The settings dialog was cancelled: the lists are copied.
    void SettingsCancelled();

Q_SIGNALS:
    // "Settings...", "Create New Database...", "Edit Item Types..." and
    // "Edit Expenditure Item Types..." of the Options menu.
    void settingsRequested();
    void createDatabaseRequested();
    void backUpDatabaseRequested();
    void restoreDatabaseRequested();
    void editItemTypesRequested();
    void editExpenditureItemTypesRequested();

    // The hooks of the pages that use the catalogues and the settings'
    // lists: the item type catalogue, the expenditure item catalogue or the
    // VAT and payment mode lists may have changed; the content thumbnails
    // are to be made anew.
    void itemTypesChanged();
    void expenditureItemTypesChanged();
    void settingsListsChanged();
    void contentThumbnailsRebuildRequested();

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

    struct PageSlot {
        PageId id;
        int imageIndex;
        QToolButton *button;
        Page *page;
    };

    void createMenu();
    void createPages();
    // Ctrl+1 ... Ctrl+7 bring the pages to the front, Ctrl+PgUp and
    // Ctrl+PgDown the previous and next one.
    void createPageKeys();
    // The desktop's keys for the pages' common commands (find, add,
    // update, print).
    void assignCommandKeys();
    // The next (step 1) or previous (step -1) page, around the end. When a
    // page sent the user elsewhere (the content page without an order), the
    // next step goes on from the page asked for.
    void stepPage(int step);
    // Only the page in front counts for the window's least size, so that
    // the window can be as small as that page allows.
    void sizePagesToFront();
    int widestPage() const;
    // The window and its title bar within the screen's free area.
    void keepOnScreen();
    void connectPages();
    QToolButton *createPageButton(const QString &name, const QString &caption, const QString &hint);
    const PageSlot &slotOf(PageId page) const;
    void applyPageIcons();

    ProgramSettings &m_settings;
    std::vector<PageSlot> m_pages;
    QButtonGroup *m_pageButtonGroup = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    struct PageStep {
        PageId askedFor;
        PageId landedOn;
    };
    std::optional<PageStep> m_lastStep;
    MainWindowOptions m_options;
    int m_panelCustomersOrdersContainerHeight = 448;
    bool m_destroyed = false;
};

