#pragma once

#include "content/ContentThumbnails.h"
#include "content/OrderContent.h"
#include "content/ViewerPictures.h"
#include "shell/Page.h"

#include <QList>

#include <deque>
#include <functional>
#include <memory>

class ContentCategoriesStore;
class ContentListModel;
class ContentListView;
class ListerAutoScroller;
class ListerView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QTimer;
class QToolBar;
class QToolButton;
class TFormContentCategoryAdd;
class TFormContentCategorySelect;
class TFormView;

// The Order Content Manager page: the photo and video files of the order
// selected on the Orders page, one group per category with a thumbnail per
// file, the toolbar and popup menu to manage categories and files, drag
// and drop between categories, the totals, the EXIF information of the
// selected file and the image viewer.
class ContentManagerPage : public Page {
    Q_OBJECT

public:
    explicit ContentManagerPage(const PageContext &context, QWidget *parent = nullptr);
    ~ContentManagerPage() override;

    void shutDown() override;

    // The listing: false when the order has no folder (or a listing or copy
    // is still running); the order is the current one either way.
    bool ListOrderContent(int OrderID);
    QString CurrentOrderContentIDListed() const { return fContent.CurrentOrderContentIDListed(); }

    // The operations of the toolbar, menus and list.
    void AddContentCategory();
    void AddContentFiles(int CategoryID);
    void MoveContentItems(const QList<int> &ItemIDs, int TargetCategoryID);
    void DeleteSelectedContentFiles();
    void DeleteContentCategory(int CategoryID);
    void UpdateContentStatistics();
    void RebuildMoveToMenu();
    void ViewContentItem(int ItemID);
    void ShowContentInformation(const QString &FileName);
    // The program's own menu for a file (in place of the desktop's).
    void ShowShellContextMenu(int ItemID, const QPoint &GlobalPosition);
    // FormContentCategorySelect, made at program start.
    TFormContentCategorySelect *CreateFormContentCategorySelect();

    // Handlers.
    void ButtonContentAddCategoryClick();
    void ButtonContentDeleteCategoryClick();
    void ButtonContentAddClick();
    void ButtonContentDeleteSelectedClick();
    void ButtonContentOpenFolderClick();
    void ListViewOrderContentDblClick();
    void ListViewOrderContentSelectItem();
    void ListViewOrderContentMouseDown(const QPoint &Position);
    bool ListViewOrderContentDragOver(const QMimeData *Data, const QPoint &Position);
    void ListViewOrderContentDragDrop(const QMimeData *Data, const QPoint &Position);
    void ListViewOrderContentEndDrag();
    void PopupMenuContentManagerPopup();
    void MenuViewContentItemClick();
    void MenuOpenContentItemClick();
    void Reload1Click();
    void ComboBoxContentManagerShowCategorySelect(int Entry);
    void CopyValuetoClipboard1Click();
    void SlideshowAdvance();
    void SlideshowBackward();

    // What the page is made of, for the main window and tests.
    const OrderContent &Content() const { return fContent; }
    ContentThumbnails &Thumbnails() { return fThumbnails; }
    ContentListModel *Model() const { return fModel; }
    ViewerPictureCache &ViewerPictures() { return fViewerPictures; }
    TFormView *FormView() const { return fFormView; }
    TFormContentCategoryAdd *FormContentCategoryAdd() const { return fFormContentCategoryAdd; }
    TFormContentCategorySelect *FormContentCategorySelect() const { return fFormContentCategorySelect; }
    ListerAutoScroller *TimerListerAutoScroll() const { return fAutoScroll; }
    // Thumbnail lookups still waiting for their turn on the UI thread.
    int PendingThumbnailLookups() const { return int(fLookups.size()); }

    QLabel *LabelShowCategory = nullptr;
    QComboBox *ComboBoxContentManagerShowCategory = nullptr;
    ContentListView *ListViewOrderContent = nullptr;
    ListerView *ListViewContentInformation = nullptr;
    QToolBar *ToolBarContentManager = nullptr;
    QToolButton *ToolButtonContentAddCategory = nullptr;
    QToolButton *ToolButtonContentDeleteCategory = nullptr;
    QToolButton *ToolButtonContentAdd = nullptr;
    QToolButton *ToolButtonContentDeleteSelected = nullptr;
    QToolButton *ToolButtonContentOpenFolder = nullptr;
    QLineEdit *EditContentTotalItems = nullptr;
    QLineEdit *EditContentTotalSize = nullptr;
    QLineEdit *EditContentGroupItems = nullptr;
    QLineEdit *EditContentGroupSize = nullptr;
    QLineEdit *EditContentSelectedItems = nullptr;
    QLineEdit *EditContentSelectedSize = nullptr;
    QMenu *PopupMenuContentManager = nullptr;
    QAction *MenuViewContentItem = nullptr;
    QAction *MenuOpenContentItem = nullptr;
    QMenu *MenuMoveSelectedItemsTo = nullptr;
    QAction *MenuDeleteSelectedContentItem = nullptr;
    QAction *MenuContentDeleteGroup = nullptr;
    QAction *Reload1 = nullptr;
    QMenu *PopupMenuContentInformation = nullptr;
    QAction *CopyValuetoClipboard1 = nullptr;

public Q_SLOTS:
    // The settings dialog was confirmed: new thumbnail threads and pictures
    // for the thumbnail size, the listing is forgotten and, when the page is
    // in front, made again.
    void SettingsConfirmed();

protected:
    void cameToFront() override;

private:
    struct Lookup {
        int ItemID;
        int ThumbnailIndex;
    };

    void CreateControls();
    QWidget *CreateManagePanel();
    QToolButton *AddToolButton(const QString &Name, const QString &Caption, const QString &Hint,
                               const QString &IconName);
    void CreatePopupMenu();
    void StartThumbnails();
    // Mirrors what an operation changed and tells about its failures.
    void Apply(const ContentResult &Result, const QList<int> &KeepSelected);
    void AssignThumbnails(const QList<int> &AddedItems);
    void RunLookups();
    void ThumbnailReady(const TThumbPacket &Packet);
    void RebuildCategoryFilter();
    void UpdateButtonsForSelection();
    int FirstSelectedItem() const;
    int ItemAt(const QPoint &Position) const;
    int StepFrom(int ItemID, int Direction) const;
    void PrefetchAround(int ItemID, int Direction);
    void ReportFailures(const ContentResult &Result);
    // Asks "... Retry?" for every failure and runs Again on its item while
    // the user answers Yes; what the retries changed joins All.
    void AskRetries(ContentResult &All, const std::function<ContentResult(int ItemID)> &Again);
    ContentWork ProgressWork(bool Copying);
    ContentThumbnailSettings ThumbnailSettings() const;

    OrderContent fContent;
    ContentThumbnails fThumbnails;
    std::unique_ptr<ContentCategoriesStore> fSuggestions;
    ContentListModel *fModel = nullptr;
    ListerAutoScroller *fAutoScroll = nullptr;
    std::deque<Lookup> fLookups;
    QTimer *fLookupTimer = nullptr;
    ViewerPictureCache fViewerPictures;
    TFormView *fFormView = nullptr;
    TFormContentCategoryAdd *fFormContentCategoryAdd = nullptr;
    TFormContentCategorySelect *fFormContentCategorySelect = nullptr;
    int fViewerDirection = 1;
    bool fShutDown = false;
};
