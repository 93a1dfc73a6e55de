/*
 * Builds and runs the content page of an order: a thumbnail list of the order's files grouped by
 * category, a manage panel with commands and totals, and an information list for the focused file.
 * fContent holds the listing and fModel mirrors it for ContentListView; every change is a call on
 * fContent followed by a model rebuild. Thumbnails arrive in three steps: AssignThumbnails gives
 * each new item a stand-by picture and queues a lookup, RunLookups works the queue in short timer
 * slices, and pictures finished by the thumbnail workers come in through ThumbnailReady. The
 * destructor runs shutDown, which stops the lookups and waits for the viewer and thumbnail threads
 * before the model is deleted.
 */
#include "ContentManagerPage.h"

#include "ContentCategoryAdd.h"
#include "ContentCategorySelect.h"
#include "ContentListModel.h"
#include "ContentListView.h"
#include "View.h"

#include "config/ProgramSettings.h"
#include "content/ContentInformation.h"
#include "content/FilesProcess.h"
#include "db/ContentCategoriesStore.h"
#include "shell/ListerAutoScroll.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"
#include "shell/PopupMenus.h"
#include "shell/ProgramFonts.h"
#include "shell/ProgramIcons.h"
#include "shell/ProgressWindow.h"
#include "shell/ProgressWindowForm.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeType>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The UI thread looks thumbnails up in slices this long, so that a long
// listing shows at once and the window keeps answering.
constexpr qint64 LookupSliceMs = 12;
// A category walk shows the progress window above this many files.
constexpr qint64 ProgressFileCount = 10;
// Copies show the progress window above this many bytes.
constexpr qint64 ProgressCopyBytes = qint64(64) * 1024 * 1024;
// During a copy, pending events are processed at most once per this many milliseconds, so the
// window repaints without slowing the copy on every progress report.
constexpr qint64 KeepPaintingMs = 50;

// A read-only, frameless, unfocusable edit that starts at "0"; its Base color is set to the Button
// color so it reads as a value on the panel.
QLineEdit *TotalEdit(const QString &Name, QWidget *Parent)
{
    auto *edit = named(new QLineEdit(u"0"_s, Parent), Name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette face = edit->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    edit->setPalette(face);
    edit->setMinimumWidth(90);
    return edit;
}

// The interface's font for the controls: the page's own font is the bold
// one of frames.
QFont RegularFont()
{
    QFont font = ProgramFont();
    font.setBold(false);
    return font;
}

// Falls back from the type's own theme icon to its generic icon and then to a plain text icon; the
// result may still be null if the theme has none of these.
QIcon FileTypeIcon(const QMimeType &Type)
{
    QIcon icon = QIcon::fromTheme(Type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(Type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(u"text-x-generic"_s);
    return icon;
}

} // namespace

// The model is created first because CreateControls hands it to the list view; CreatePopupMenu
// comes after CreateControls because it connects to ListViewContentInformation.
ContentManagerPage::ContentManagerPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxContentManager"_s, u" Order Contents: "_s, context, parent)
    , fSuggestions(std::make_unique<ContentCategoriesStore>(context.settings))
{
    fModel = new ContentListModel(fContent, this);
    CreateControls();
    CreatePopupMenu();

    // Single-shot with zero interval: RunLookups runs once the event loop is free and starts the
    // timer again while lookups remain.
    fLookupTimer = new QTimer(this);
    fLookupTimer->setSingleShot(true);
    fLookupTimer->setInterval(0);
    connect(fLookupTimer, &QTimer::timeout, this, &ContentManagerPage::RunLookups);

    connect(&fThumbnails, &ContentThumbnails::ThumbnailReady, this, &ContentManagerPage::ThumbnailReady);
    // The thumbnail code gets file-type pictures through this callback, rendered square at the
    // size it asks for.
    fThumbnails.SetIconProvider([](const QMimeType &Type, int Size) {
        return FileTypeIcon(Type).pixmap(QSize(Size, Size)).toImage();
    });
    // Started with the main window, as the thumbnail control thread is.
    StartThumbnails();
}

// The model is detached from the view before it is deleted, so the view never holds a deleted
// model.
ContentManagerPage::~ContentManagerPage()
{
    shutDown();
    ListViewOrderContent->setModel(nullptr);
    delete fModel;
    fModel = nullptr;
}

// Guarded by fShutDown, so the destructor can run it after an earlier call; once set,
// ListOrderContent, SettingsConfirmed and RunLookups do nothing.
void ContentManagerPage::shutDown()
{
    if (fShutDown)
        return;
    fShutDown = true;
    fLookupTimer->stop();
    fLookups.clear();
    // Nothing of the thumbnail or viewer threads may run once the program
    // unloads FreeImage.
    fViewerPictures.WaitForAll();
    fThumbnails.TerminateWorkers();
}

// The list container (filter row, list, manage panel) stretches on the left; the fixed-width
// information box sits on the right.
void ContentManagerPage::CreateControls()
{
    auto *listContainer = named(new QWidget(this), u"PanelContentManagerListContainer"_s);
    listContainer->setFont(RegularFont());

    auto *listerTop = named(new QWidget(listContainer), u"PanelContentManagerListerTop"_s);
    listerTop->setFixedHeight(30);
    LabelShowCategory = named(new QLabel(u"Show Category:"_s, listerTop), u"LabelShowCategory"_s);
    ComboBoxContentManagerShowCategory = named(new QComboBox(listerTop), u"ComboBoxContentManagerShowCategory"_s);
    ComboBoxContentManagerShowCategory->setMinimumWidth(200);
    LabelShowCategory->setBuddy(ComboBoxContentManagerShowCategory);
    auto *topLayout = new QHBoxLayout(listerTop);
    topLayout->setContentsMargins(4, 2, 4, 2);
    topLayout->addWidget(LabelShowCategory);
    topLayout->addWidget(ComboBoxContentManagerShowCategory);
    topLayout->addStretch(1);
    // The category filter is there, but nothing shows it.
    listerTop->hide();
    // activated fires only for user choices, so the setCurrentIndex(0) in RebuildCategoryFilter
    // does not re-run the filter.
    connect(ComboBoxContentManagerShowCategory, &QComboBox::activated, this,
            &ContentManagerPage::ComboBoxContentManagerShowCategorySelect);

    ListViewOrderContent = named(new ContentListView(listContainer), u"ListViewOrderContent"_s);
    ListViewOrderContent->setAccessibleName(u"Order contents"_s);
    ListViewOrderContent->setModel(fModel);
    ListViewOrderContent->SetThumbnailSize(QSize(settings().thumbnailWidth(), settings().thumbnailHeight()));
    ListViewOrderContent->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewOrderContent->SetDropHandlers(
        [this](const QMimeData *Data, const QPoint &Position) { return ListViewOrderContentDragOver(Data, Position); },
        [this](const QMimeData *Data, const QPoint &Position) { ListViewOrderContentDragDrop(Data, Position); });
    fAutoScroll = new ListerAutoScroller(ListViewOrderContent);
    fAutoScroll->setObjectName(u"TimerListerAutoScroll"_s);
    connect(ListViewOrderContent, &ContentListView::DragEnded, this, &ContentManagerPage::ListViewOrderContentEndDrag);
    connect(ListViewOrderContent, &ContentListView::DoubleClicked, this,
            &ContentManagerPage::ListViewOrderContentDblClick);
    connect(ListViewOrderContent, &ContentListView::MiddleButtonPressed, this,
            &ContentManagerPage::ListViewOrderContentMouseDown);
    connect(ListViewOrderContent, &QWidget::customContextMenuRequested, this, [this](const QPoint &Position) {
        PopupMenuContentManagerPopup();
        PopupMenus::exec(*PopupMenuContentManager, ListViewOrderContent->viewport()->mapToGlobal(Position));
    });
    // Both selection and current-item changes refresh buttons and totals, because the information
    // list follows the current item.
    connect(ListViewOrderContent->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ContentManagerPage::ListViewOrderContentSelectItem);
    connect(ListViewOrderContent->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ContentManagerPage::ListViewOrderContentSelectItem);
    // The list's delete command goes through the same confirmation as the toolbar button.
    SetListerDeleteCommand(ListViewOrderContent, [this] { ButtonContentDeleteSelectedClick(); });

    auto *listLayout = new QVBoxLayout(listContainer);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(listerTop);
    listLayout->addWidget(ListViewOrderContent, 1);
    listLayout->addWidget(CreateManagePanel());

    auto *information = named(new QGroupBox(u" Information: "_s, this), u"GroupBoxContentItemInformation"_s);
    information->setFixedWidth(302);
    ListViewContentInformation = new ListerView(u"ListViewContentInformation"_s, information);
    ListViewContentInformation->setFont(RegularFont());
    ListViewContentInformation->setColumns(
        {{u"Field"_s, ListerColumnKind::Text, 125}, {u"Value"_s, ListerColumnKind::Text, 150}});
    ListViewContentInformation->setAccessibleName(u"Information"_s);
    SetListerHeaderFont(ListViewContentInformation, u"Tahoma"_s, 8);
    ListViewContentInformation->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *informationLayout = new QVBoxLayout(information);
    informationLayout->addWidget(ListViewContentInformation);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(listContainer, 1);
    layout->addWidget(information);
}

// The frame carries the bold font while the inside widget resets it to regular; inside are the
// toolbar with five buttons and a grid of six totals.
QWidget *ContentManagerPage::CreateManagePanel()
{
    auto *manage = named(new QGroupBox(u" Manage Content: "_s, this), u"GroupBoxManageContentDetails"_s);
    QFont frameFont = ProgramFont();
    frameFont.setBold(true);
    manage->setFont(frameFont);
    manage->setFixedHeight(113);

    auto *inside = new QWidget(manage);
    inside->setFont(RegularFont());
    ToolBarContentManager = named(new QToolBar(inside), u"ToolBarContentManager"_s);
    ToolBarContentManager->setIconSize(QSize(24, 24));
    ToolBarContentManager->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButtonContentAddCategory = AddToolButton(u"ToolButtonContentAddCategory"_s, u"Add Category..."_s,
                                                 u"Add a new content category..."_s, u"24FOLDERCREATE"_s);
    ToolBarContentManager->addSeparator();
    ToolButtonContentDeleteCategory = AddToolButton(
        u"ToolButtonContentDeleteCategory"_s, u"Delete Category..."_s,
        u"Delete selected category and all it's content (files will be deleted also)..."_s, u"26FOLDERDELETE"_s);
    ToolBarContentManager->addSeparator();
    ToolButtonContentAdd = AddToolButton(u"ToolButtonContentAdd"_s, u"Add Content..."_s,
                                         u"Add content to the selected category..."_s, u"20ADD"_s);
    ToolBarContentManager->addSeparator();
    ToolButtonContentDeleteSelected =
        AddToolButton(u"ToolButtonContentDeleteSelected"_s, u"Delete..."_s,
                      u"Delete selected content files (files will be deleted also)..."_s, u"08X"_s);
    ToolBarContentManager->addSeparator();
    ToolButtonContentOpenFolder =
        AddToolButton(u"ToolButtonContentOpenFolder"_s, u"Open Content Folder..."_s,
                      u"Open selected category's folder (in Explorer)."_s, u"25FOLDERBROWSE"_s);
    connect(ToolButtonContentAddCategory, &QToolButton::clicked, this,
            &ContentManagerPage::ButtonContentAddCategoryClick);
    connect(ToolButtonContentDeleteCategory, &QToolButton::clicked, this,
            &ContentManagerPage::ButtonContentDeleteCategoryClick);
    connect(ToolButtonContentAdd, &QToolButton::clicked, this, &ContentManagerPage::ButtonContentAddClick);
    connect(ToolButtonContentDeleteSelected, &QToolButton::clicked, this,
            &ContentManagerPage::ButtonContentDeleteSelectedClick);
    connect(ToolButtonContentOpenFolder, &QToolButton::clicked, this, &ContentManagerPage::ButtonContentOpenFolderClick);

    // Edit is a reference to the page's member pointer, so the loop below stores each new edit
    // straight into its field.
    struct Total {
        QLineEdit *&Edit;
        const char16_t *Name;
        const char16_t *Caption;
        const char16_t *Hint;
    };
    const Total totals[] = {
        {EditContentTotalItems, u"EditContentTotalItems", u"Total Items:", u"Total files in this order."},
        {EditContentGroupItems, u"EditContentGroupItems", u"Group Items:", u"Total files in the selected category."},
        {EditContentSelectedItems, u"EditContentSelectedItems", u"Selected Items:", u""},
        {EditContentTotalSize, u"EditContentTotalSize", u"Total Size:", u"Total size of the order files."},
        {EditContentGroupSize, u"EditContentGroupSize", u"Group Size:", u"Total size of the selected category's files."},
        {EditContentSelectedSize, u"EditContentSelectedSize", u"Selected Size:", u""},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int position = 0;
    for (const Total &total : totals) {
        // The label's name drops "Edit" from the edit's name with mid(4), e.g.
        // "EditContentTotalItems" gives "LabelContentTotalItems".
        total.Edit = TotalEdit(QString::fromUtf16(total.Name), inside);
        auto *label = new QLabel(QString::fromUtf16(total.Caption), inside);
        label->setObjectName(u"Label"_s + QString::fromUtf16(total.Name).mid(4));
        label->setBuddy(total.Edit);
        label->setToolTip(QString::fromUtf16(total.Hint));
        total.Edit->setToolTip(QString::fromUtf16(total.Hint));
        // Three totals per row, label and edit in adjacent columns: position 4 lands in row 1,
        // with the label in column 2 and the edit in column 3.
        const int row = position / 3;
        const int column = (position % 3) * 2;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(total.Edit, row, column + 1);
        ++position;
    }
    // Column 6, past the last edit, takes the spare width so the pairs stay packed to the left.
    grid->setColumnStretch(6, 1);

    auto *insideLayout = new QVBoxLayout(inside);
    insideLayout->setContentsMargins(0, 0, 0, 0);
    insideLayout->setSpacing(2);
    insideLayout->addWidget(ToolBarContentManager);
    insideLayout->addLayout(grid);
    auto *manageLayout = new QVBoxLayout(manage);
    manageLayout->setContentsMargins(6, 2, 6, 4);
    manageLayout->addWidget(inside);
    return manage;
}

// Makes a tool button with its icon beside the caption and adds it to the toolbar; the caller
// connects clicked.
QToolButton *ContentManagerPage::AddToolButton(const QString &Name, const QString &Caption, const QString &Hint,
                                               const QString &IconName)
{
    auto *button = named(new QToolButton(ToolBarContentManager), Name);
    button->setText(Caption);
    button->setToolTip(Hint);
    button->setIcon(ProgramIcon(IconName));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // As wide as icon and caption need (not a fixed 148 pixels), so that all
    // five fit beside the information list in the smallest main window.
    button->setMinimumHeight(30);
    button->setAutoRaise(true);
    ToolBarContentManager->addWidget(button);
    return button;
}

// Builds the list's context menu and the information list's copy menu;
// PopupMenuContentManagerPopup sets the list menu's enabled states before each showing.
void ContentManagerPage::CreatePopupMenu()
{
    PopupMenuContentManager = named(new QMenu(this), u"PopupMenuContentManager"_s);
    MenuViewContentItem = PopupMenuContentManager->addAction(u"View..."_s, this, &ContentManagerPage::MenuViewContentItemClick);
    MenuViewContentItem->setObjectName(u"MenuViewContentItem"_s);
    MenuOpenContentItem = PopupMenuContentManager->addAction(u"Open..."_s, this, &ContentManagerPage::MenuOpenContentItemClick);
    MenuOpenContentItem->setObjectName(u"MenuOpenContentItem"_s);
    PopupMenuContentManager->addSeparator();
    MenuMoveSelectedItemsTo = named(PopupMenuContentManager->addMenu(u"Move Selected Items To"_s), u"MenuMoveSelectedItemsTo"_s);
    MenuMoveSelectedItemsTo->menuAction()->setObjectName(u"MenuMoveSelectedItemsTo"_s);
    PopupMenuContentManager->addSeparator();
    MenuDeleteSelectedContentItem = PopupMenuContentManager->addAction(
        u"Delete Selected..."_s, this, &ContentManagerPage::ButtonContentDeleteSelectedClick);
    MenuDeleteSelectedContentItem->setObjectName(u"MenuDeleteSelectedContentItem"_s);
    MenuContentDeleteGroup =
        PopupMenuContentManager->addAction(u"Delete Group"_s, this, &ContentManagerPage::ButtonContentDeleteCategoryClick);
    MenuContentDeleteGroup->setObjectName(u"MenuContentDeleteGroup"_s);
    PopupMenuContentManager->addSeparator();
    Reload1 = PopupMenuContentManager->addAction(u"Reload Items"_s, this, &ContentManagerPage::Reload1Click);
    Reload1->setObjectName(u"Reload1"_s);

    PopupMenuContentInformation = named(new QMenu(this), u"PopupMenuContentInformation"_s);
    CopyValuetoClipboard1 = PopupMenuContentInformation->addAction(u"Copy Value to Clipboard"_s, this,
                                                                   &ContentManagerPage::CopyValuetoClipboard1Click);
    CopyValuetoClipboard1->setObjectName(u"CopyValuetoClipboard1"_s);
    connect(ListViewContentInformation, &QWidget::customContextMenuRequested, this, [this](const QPoint &Position) {
        PopupMenus::exec(*PopupMenuContentInformation, ListViewContentInformation->viewport()->mapToGlobal(Position));
    });
}

// The size comes from the settings and the background from the list's Base color, so the
// thumbnails match the list.
ContentThumbnailSettings ContentManagerPage::ThumbnailSettings() const
{
    ContentThumbnailSettings thumbnails;
    thumbnails.Width = settings().thumbnailWidth();
    thumbnails.Height = settings().thumbnailHeight();
    thumbnails.ListerBackgroundColor = ListViewOrderContent->viewport()->palette().color(QPalette::Base);
    return thumbnails;
}

// The thumbnailer and the list cells take the same settings values, so the cells fit the
// thumbnails.
void ContentManagerPage::StartThumbnails()
{
    fThumbnails.GenerateCachedThumbsAndStartThumbnailerControlThread(ThumbnailSettings());
    ListViewOrderContent->SetThumbnailSize(QSize(settings().thumbnailWidth(), settings().thumbnailHeight()));
}

// With no order selected, the user is sent back to the Orders page; otherwise the list is rebuilt
// only for a different order, so returning to the page keeps selection and scroll.
void ContentManagerPage::cameToFront()
{
    const std::optional<qint32> order = host().selectedOrderId();
    if (!order) {
        MessageBox::warning(this, u"Please select an order first!"_s);
        host().showPage(PageId::Orders);
        return;
    }
    if (QString::number(*order) != fContent.CurrentOrderContentIDListed())
        ListOrderContent(*order);
}

// After the settings change, thumbnails restart with the new values, the listing, thumbnails and
// lookups are dropped, and the selected order is listed again if the page is visible; nothing
// happens while fContent is busy.
void ContentManagerPage::SettingsConfirmed()
{
    if (fShutDown || fContent.Busy())
        return;
    StartThumbnails();
    fThumbnails.BeginListing();
    fLookups.clear();
    fContent.ClearListing();
    fModel->ClearThumbnails();
    fModel->Rebuild();
    ListViewContentInformation->listerModel()->clear();
    RebuildMoveToMenu();
    RebuildCategoryFilter();
    UpdateContentStatistics();
    if (isVisible()) {
        if (const std::optional<qint32> order = host().selectedOrderId())
            ListOrderContent(*order);
    }
}

// Lists the order from scratch with progress by file count, gives every item a thumbnail and
// scrolls to the top; returns result.Listed, or false when busy or shut down.
bool ContentManagerPage::ListOrderContent(int OrderID)
{
    if (fContent.Busy() || fShutDown)
        return false;
    // Read before the model is rebuilt, because the reset drops the selection without a selection
    // signal.
    const bool hadSelection = !ListViewOrderContent->SelectedItems().isEmpty();
    fContent.SetDataFolder(settings().dataFolder());
    fThumbnails.BeginListing();
    fLookups.clear();
    fModel->ClearThumbnails();
    ListViewContentInformation->listerModel()->clear();
    const ContentResult result = fContent.ListOrderContent(OrderID, ProgressWork(false));
    ProgressEnd();
    fModel->Rebuild();
    AssignThumbnails(result.Changes.AddedItems);
    ListViewOrderContent->verticalScrollBar()->setValue(0);
    RebuildMoveToMenu();
    RebuildCategoryFilter();
    // What was selected went with the old listing.
    if (hadSelection)
        UpdateButtonsForSelection();
    UpdateContentStatistics();
    ReportFailures(result);
    return result.Listed;
}

// The returned callback drives the shared progress window. Without copying it appears above
// ProgressFileCount files, restarts at position 1 or when hidden, and steps once per file. When
// copying, bytes are scaled to 0..1000 above ProgressCopyBytes, e.g. 32 MB of 128 MB gives 250.
ContentWork ContentManagerPage::ProgressWork(bool Copying)
{
    ContentWork work;
    // Shared so the timer lives as long as the copies of the callback do.
    auto painted = std::make_shared<QElapsedTimer>();
    painted->start();
    work.Progress = [Copying, painted](const ContentProgress &Progress) {
        const QString name = QFileInfo(Progress.FileName).fileName();
        if (!Copying) {
            if (Progress.Maximum <= ProgressFileCount)
                return;
            CreateFormProgress();
            if (Progress.Position <= 1 || !FormProgress->isVisible())
                FormProgress->begin(int(Progress.Maximum), name);
            FormProgress->LabelProgressCurrent->setText(name);
            FormProgress->step();
            return;
        }
        if (Progress.Maximum > ProgressCopyBytes) {
            CreateFormProgress();
            if (!FormProgress->isVisible())
                FormProgress->begin(1000, name);
            FormProgress->ProgressBar->setValue(int(Progress.Position * 1000 / Progress.Maximum));
            FormProgress->LabelProgressCurrent->setText(name);
        }
        // The window keeps painting (and thumbnails keep arriving) while a
        // copy runs; what the user does waits until it is done.
        if (painted->elapsed() >= KeepPaintingMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted->restart();
        }
    };
    return work;
}

// Each added item gets a new thumbnail slot: the "double click to add" picture for placeholders,
// the "generating" picture for files. Only files are queued for lookup, and the timer starts only
// when there is something queued.
void ContentManagerPage::AssignThumbnails(const QList<int> &AddedItems)
{
    const QPixmap generating = QPixmap::fromImage(fThumbnails.GeneratingBitmap());
    const QPixmap doubleClickToAdd = QPixmap::fromImage(fThumbnails.DoubleClickToAddBitmap());
    for (const int itemID : AddedItems) {
        const ContentItem *item = fContent.Item(itemID);
        if (!item)
            continue;
        const int index = fModel->AddThumbnail(item->IsPlaceholder() ? doubleClickToAdd : generating);
        fModel->SetItemThumbnail(itemID, index);
        if (!item->IsPlaceholder())
            fLookups.push_back({itemID, index});
    }
    if (!fLookups.empty())
        fLookupTimer->start();
}

// Works the queue for at most LookupSliceMs, then yields to the event loop. A picture replaces the
// slot only when it came back at once: not queued, not null, and not the generating bitmap itself
// (compared by cacheKey); queued ones arrive later through ThumbnailReady.
void ContentManagerPage::RunLookups()
{
    if (fShutDown)
        return;
    QElapsedTimer slice;
    slice.start();
    const qint64 generating = fThumbnails.GeneratingBitmap().cacheKey();
    while (!fLookups.empty() && slice.elapsed() < LookupSliceMs) {
        const Lookup lookup = fLookups.front();
        fLookups.pop_front();
        const ContentItem *item = fContent.Item(lookup.ItemID);
        if (!item || item->IsPlaceholder())
            continue;
        bool queued = false;
        const QImage picture = fThumbnails.ContentItemThumbnail(item->FilePath, lookup.ThumbnailIndex, &queued);
        if (!queued && !picture.isNull() && picture.cacheKey() != generating)
            fModel->ReplaceThumbnail(lookup.ThumbnailIndex, QPixmap::fromImage(picture));
    }
    if (!fLookups.empty())
        fLookupTimer->start();
}

// The packet names its slot by index, so the picture lands on the item that queued it.
void ContentManagerPage::ThumbnailReady(const TThumbPacket &Packet)
{
    fModel->ReplaceThumbnail(Packet.ThumbnailIndex, QPixmap::fromImage(Packet.Thumbnail));
}

// Entry 0 is "All" with data -1, followed by one entry per category with its ID as data; all
// groups are shown again.
void ContentManagerPage::RebuildCategoryFilter()
{
    ComboBoxContentManagerShowCategory->clear();
    ComboBoxContentManagerShowCategory->addItem(u"All"_s, -1);
    for (const ContentCategory &category : fContent.Categories())
        ComboBoxContentManagerShowCategory->addItem(category.Header, category.ID);
    ComboBoxContentManagerShowCategory->setCurrentIndex(0);
    ListViewOrderContent->SetHiddenCategories({});
}

// Entry 0 hides nothing; any other entry hides every category except the one in its data.
void ContentManagerPage::ComboBoxContentManagerShowCategorySelect(int Entry)
{
    QSet<int> hidden;
    if (Entry > 0) {
        const int shown = ComboBoxContentManagerShowCategory->itemData(Entry).toInt();
        for (const ContentCategory &category : fContent.Categories()) {
            if (category.ID != shown)
                hidden.insert(category.ID);
        }
    }
    ListViewOrderContent->SetHiddenCategories(hidden);
}

// The first selected item in list order, or -1 when nothing is selected.
int ContentManagerPage::FirstSelectedItem() const
{
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    return selected.isEmpty() ? -1 : selected.first();
}

// Maps a viewport position to an item ID through the view's index; callers treat a negative result
// as no item.
int ContentManagerPage::ItemAt(const QPoint &Position) const
{
    return fModel->ItemId(ListViewOrderContent->indexAt(Position));
}

void ContentManagerPage::ListViewOrderContentSelectItem()
{
    UpdateButtonsForSelection();
    UpdateContentStatistics();
}

// With no selection, the commands are disabled and the information is cleared. Otherwise the
// information shows the current item if it is selected, else the first selected one; Delete is
// enabled only if the selection holds at least one real file.
void ContentManagerPage::UpdateButtonsForSelection()
{
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    if (selected.isEmpty()) {
        ToolButtonContentDeleteSelected->setEnabled(false);
        ToolButtonContentOpenFolder->setEnabled(false);
        ToolButtonContentDeleteCategory->setEnabled(false);
        ListViewContentInformation->listerModel()->clear();
        return;
    }
    // The item the user selected last, when it is still selected.
    const int current = fModel->ItemId(ListViewOrderContent->currentIndex());
    const ContentItem *focused = fContent.Item(selected.contains(current) ? current : selected.first());
    bool anyFile = false;
    for (const int itemID : selected) {
        const ContentItem *item = fContent.Item(itemID);
        anyFile = anyFile || (item && !item->IsPlaceholder());
    }
    ToolButtonContentOpenFolder->setEnabled(true);
    ToolButtonContentDeleteCategory->setEnabled(true);
    ToolButtonContentDeleteSelected->setEnabled(anyFile);
    if (focused && !focused->IsPlaceholder())
        ShowContentInformation(focused->FilePath);
    else
        ListViewContentInformation->listerModel()->clear();
}

// All totals come from fContent.Statistics for the selection; the group size shows "0" while
// nothing is selected.
void ContentManagerPage::UpdateContentStatistics()
{
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    const ContentStatistics statistics = fContent.Statistics(selected);
    EditContentTotalItems->setText(QString::number(statistics.TotalItems));
    EditContentTotalSize->setText(FormatFileSize(statistics.TotalSize));
    EditContentGroupItems->setText(QString::number(statistics.GroupItems));
    EditContentGroupSize->setText(selected.isEmpty() ? u"0"_s : FormatFileSize(statistics.GroupSize));
    EditContentSelectedItems->setText(QString::number(statistics.SelectedItems));
    EditContentSelectedSize->setText(FormatFileSize(statistics.SelectedSize));
}

// Each information row becomes a two-column row of caption and value.
void ContentManagerPage::ShowContentInformation(const QString &FileName)
{
    QList<QStringList> rows;
    for (const ContentInformationRow &row : ContentInformationRows(FileName))
        rows.append({row.Caption, row.Value});
    ListViewContentInformation->listerModel()->setRows(rows);
}

void ContentManagerPage::CopyValuetoClipboard1Click()
{
    CopyListerValueToClipboard(ListViewContentInformation);
}

// Created on first use and reused after that.
TFormContentCategorySelect *ContentManagerPage::CreateFormContentCategorySelect()
{
    if (!fFormContentCategorySelect)
        fFormContentCategorySelect = new TFormContentCategorySelect(this);
    return fFormContentCategorySelect;
}
