// The content page's commands: categories and files added, moved and
// deleted, drag and drop, the menus and the viewer.
#include "ContentManagerPage.h"

#include "ContentCategoryAdd.h"
#include "ContentCategorySelect.h"
#include "ContentListModel.h"
#include "ContentListView.h"
#include "OpenWith.h"
#include "View.h"

#include "config/RecentFolders.h"
#include "content/ContentCategories.h"
#include "content/RegularFile.h"
#include "db/ContentCategoriesStore.h"
#include "shell/BusyCursor.h"
#include "shell/DesktopServices.h"
#include "shell/DialogError.h"
#include "shell/FileDialogs.h"
#include "shell/ListerAutoScroll.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"
#include "shell/PopupMenus.h"
#include "shell/ProgressWindow.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Joins a failure's message and reason with a CRLF line break; with an empty reason only the
// message is shown, so a dialog never ends in a blank line.
QString WithReason(const ContentFailure &Failure)
{
    return Failure.Reason.isEmpty() ? Failure.Message : Failure.Message + u"\r\n"_s + Failure.Reason;
}

// Appends From's change lists onto Into's and leaves Into's failures alone, so after AskRetries
// the result carries no failures and Apply reports none a second time; an item touched twice can
// appear twice in a list.
void Merge(ContentResult &Into, const ContentResult &From)
{
    Into.Changes.AddedItems += From.Changes.AddedItems;
    Into.Changes.RemovedItems += From.Changes.RemovedItems;
    Into.Changes.ChangedItems += From.Changes.ChangedItems;
    Into.Changes.AddedCategories += From.Changes.AddedCategories;
    Into.Changes.RemovedCategories += From.Changes.RemovedCategories;
}

// Doubles each ampersand so a category header shows literally in a menu instead of marking a
// shortcut letter, e.g. "A&B" becomes "A&&B".
QString MenuText(QString Text)
{
    return Text.replace(u'&', u"&&"_s);
}

} // namespace

// Brings the view back in line with fContent after a change: the model is rebuilt, new items get
// thumbnails, the kept selection and the scroll position are restored, buttons and totals are
// refreshed, and only then are the failures shown.
void ContentManagerPage::Apply(const ContentResult &Result, const QList<int> &KeepSelected)
{
    // Read before the rebuild, because resetting the model moves the scroll bar; it is set back
    // after SelectItems so the list stays where the user left it.
    const int scrolled = ListViewOrderContent->verticalScrollBar()->value();
    fModel->Rebuild();
    AssignThumbnails(Result.Changes.AddedItems);
    // Only IDs that still exist and did not change are kept; e.g. KeepSelected {4, 7, 9}, where 7
    // was deleted and 9 moved, leaves {4}.
    QList<int> selected;
    for (const int itemID : KeepSelected) {
        // A moved item is no longer selected.
        if (fContent.Item(itemID) && !Result.Changes.ChangedItems.contains(itemID))
            selected.append(itemID);
    }
    ListViewOrderContent->SelectItems(selected);
    ListViewOrderContent->verticalScrollBar()->setValue(scrolled);
    // The selection may have shrunk without a signal (the model was reset).
    ListViewOrderContentSelectItem();
    // Last, so the error dialogs appear over a list that already shows the result.
    ReportFailures(Result);
}

// One modal dialog per failure, one after another.
void ContentManagerPage::ReportFailures(const ContentResult &Result)
{
    for (const ContentFailure &failure : Result.Failures)
        ShowErrorDialog(WithReason(failure), true);
}

void ContentManagerPage::ButtonContentAddCategoryClick()
{
    AddContentCategory();
}

// Loops until the dialog is cancelled or a usable name has been added; an unusable name, or a
// converted name the user declines, opens the same dialog object again.
void ContentManagerPage::AddContentCategory()
{
    // No second content operation may start while fContent is still working.
    if (fContent.Busy())
        return;
    // Created once as a child of the page, so later calls reuse it.
    if (!fFormContentCategoryAdd)
        fFormContentCategoryAdd = new TFormContentCategoryAdd(fSuggestions.get(), this);
    for (;;) {
        if (ModalDialogs::exec(*fFormContentCategoryAdd) != QDialog::Accepted)
            return;
        const CategoryNameCheck check = CheckContentCategoryName(fFormContentCategoryAdd->CategoryName());
        if (!check.Usable()) {
            MessageBox::warning(this, CategoryNameProblemText(check));
            continue;
        }
        // A name that was altered to make it usable is only taken after the user answers Yes; any
        // other answer goes back to the dialog.
        if (check.Changed()
            && MessageBox::show(this, CategoryNameConvertedQuestion(check), MessageKind::Warning,
                                MessageButton::Yes | MessageButton::No)
                   != MessageButton::Yes)
            continue;
        const QList<int> selected = ListViewOrderContent->SelectedItems();
        // ProgressWork(false) shows progress by file count; ProgressEnd closes the window before
        // Apply repaints the list.
        const ContentResult result = fContent.AddContentCategory(check.Name, ProgressWork(false));
        ProgressEnd();
        Apply(result, selected);
        // The new category must appear in the move-to menu and in the filter; both are rebuilt
        // from fContent.Categories().
        RebuildMoveToMenu();
        RebuildCategoryFilter();
        return;
    }
}

void ContentManagerPage::ButtonContentAddClick()
{
    // The first selected item's category is the target; with nothing selected, -1 makes
    // AddContentFiles ask for a category.
    const int item = FirstSelectedItem();
    AddContentFiles(item >= 0 ? fContent.Item(item)->CategoryID : -1);
}

void ContentManagerPage::AddContentFiles(int CategoryID)
{
    if (fContent.Busy())
        return;
    // Files always go into a category, so with none there is nowhere to copy them.
    if (fContent.Categories().isEmpty()) {
        MessageBox::warning(this, u"There are no categories, please add a category first!"_s);
        return;
    }
    // A negative ID means no category is known yet; headers and ids are filled in the same order,
    // so the chosen row maps back to an ID, e.g. row 1 gives ids[1].
    if (CategoryID < 0) {
        TFormContentCategorySelect *chooser = CreateFormContentCategorySelect();
        QStringList headers;
        QList<int> ids;
        for (const ContentCategory &category : fContent.Categories()) {
            headers.append(category.Header);
            ids.append(category.ID);
        }
        chooser->SetCategories(headers);
        if (ModalDialogs::exec(*chooser) != QDialog::Accepted)
            return;
        const int chosen = chooser->ChosenCategory();
        // An out-of-range choice, such as -1 when nothing was picked, ends the command quietly.
        if (chosen < 0 || chosen >= ids.size())
            return;
        CategoryID = ids[chosen];
    }
    const QStringList files =
        FileDialogs::openFiles(this, QString(), RecentFolder(FolderKind::ContentFiles), QString());
    if (files.isEmpty())
        return;
    // Stored under FolderKind::ContentFiles so the next file dialog starts from RecentFolder for
    // that kind.
    RememberFolder(FolderKind::ContentFiles, files.first());
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    // true: progress is reported by bytes copied rather than by file count.
    const ContentResult result = fContent.CopyContentFiles(files, CategoryID, ProgressWork(true));
    ProgressEnd();
    Apply(result, selected);
}

// For each failure, asks whether to retry and, on Yes, calls Again for the item whose FilePath
// equals the failure's Path, asking again while the retry keeps failing; Cancel moves on to the
// next failure. Retried changes are merged into All, while their failures are not, since each was
// already shown in the question.
void ContentManagerPage::AskRetries(ContentResult &All, const std::function<ContentResult(int ItemID)> &Again)
{
    // Copied before clearing, because Merge keeps updating All while this list is walked.
    const QList<ContentFailure> failures = All.Failures;
    All.Failures.clear();
    for (ContentFailure failure : failures) {
        for (;;) {
            const QString question = WithReason(failure) + u"\r\nRetry?"_s;
            if (MessageBox::show(this, question, MessageKind::Error, MessageButton::Yes | MessageButton::Cancel)
                != MessageButton::Yes)
                break;
            // A failure carries only a path, so the item is found by comparing FilePath; with
            // several matches the last one wins, and with none there is nothing to retry.
            int itemID = -1;
            for (const ContentItem &item : fContent.Items()) {
                if (item.FilePath == failure.Path)
                    itemID = item.ID;
            }
            if (itemID < 0)
                break;
            const ContentResult retried = Again(itemID);
            Merge(All, retried);
            if (retried.Failures.isEmpty())
                break;
            // The retry's first failure replaces the one shown, so the next question gives the
            // newest message and reason.
            failure = retried.Failures.first();
        }
    }
}

// Moves the items, lets the user retry the failed ones one at a time, then applies everything at
// once so the list is rebuilt only once.
void ContentManagerPage::MoveContentItems(const QList<int> &ItemIDs, int TargetCategoryID)
{
    if (fContent.Busy())
        return;
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    ContentResult all = fContent.MoveContentItems(ItemIDs, TargetCategoryID);
    // A file that did not move stays where it was, until the user gives up.
    AskRetries(all, [&](int ItemID) { return fContent.MoveContentItems({ItemID}, TargetCategoryID); });
    Apply(all, selected);
}

// Asks with the count of selected items, e.g. "Really delete selected 3 file(s)?", before
// deleting.
void ContentManagerPage::ButtonContentDeleteSelectedClick()
{
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    if (selected.isEmpty() || fContent.Busy())
        return;
    const QString question = u"Really delete selected "_s + QString::number(selected.size()) + u" file(s)?"_s;
    if (MessageBox::show(this, question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::Cancel)
        == MessageButton::Yes)
        DeleteSelectedContentFiles();
}

void ContentManagerPage::DeleteSelectedContentFiles()
{
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    ContentResult all = fContent.DeleteContentFiles(selected);
    AskRetries(all, [&](int ItemID) { return fContent.DeleteContentFiles({ItemID}); });
    // A file the trash did not take stays listed, and selected.
    Apply(all, selected);
    UpdateContentStatistics();
}

void ContentManagerPage::ButtonContentDeleteCategoryClick()
{
    const int item = FirstSelectedItem();
    if (item < 0)
        return;
    DeleteContentCategory(fContent.Item(item)->CategoryID);
}

// Asks with the category's header and file count before deleting it; the move-to menu and the
// filter are rebuilt afterwards because the category is gone from Categories().
void ContentManagerPage::DeleteContentCategory(int CategoryID)
{
    const ContentCategory *category = fContent.Category(CategoryID);
    if (!category || fContent.Busy())
        return;
    const QString question = ContentCategoryDeleteQuestion(category->Header, fContent.CategoryFileCount(CategoryID));
    if (MessageBox::show(this, question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    const QList<int> selected = ListViewOrderContent->SelectedItems();
    const ContentResult result = fContent.DeleteContentCategory(CategoryID);
    Apply(result, selected);
    RebuildMoveToMenu();
    RebuildCategoryFilter();
    UpdateContentStatistics();
}

void ContentManagerPage::ButtonContentOpenFolderClick()
{
    const int item = FirstSelectedItem();
    if (item < 0) {
        MessageBox::error(this, u"Please select an item first!"_s);
        return;
    }
    // Opens the folder of the first selected item in the desktop's file manager.
    DesktopServices::openUrl(QUrl::fromLocalFile(fContent.ContentItemFolder(item)));
}

// A double click on a placeholder adds files into its category; on a real item it opens the
// viewer.
void ContentManagerPage::ListViewOrderContentDblClick()
{
    const int item = FirstSelectedItem();
    if (item < 0)
        return;
    const ContentItem *selected = fContent.Item(item);
    if (selected->IsPlaceholder())
        AddContentFiles(selected->CategoryID);
    else
        ViewContentItem(item);
}

// Allowed only for data that carries items from this list, while fContent is idle, and over an
// item whose category differs from the first selected item's; e.g. dragging within category 2 onto
// another item of category 2 is refused, as is empty space, where no item is found.
bool ContentManagerPage::ListViewOrderContentDragOver(const QMimeData *Data, const QPoint &Position)
{
    if (fModel->DraggedItems(Data).isEmpty() || fContent.Busy())
        return false;
    const ContentItem *target = fContent.Item(ItemAt(Position));
    const ContentItem *selected = fContent.Item(FirstSelectedItem());
    return target && selected && target->CategoryID != selected->CategoryID;
}

void ContentManagerPage::ListViewOrderContentDragDrop(const QMimeData *Data, const QPoint &Position)
{
    // The rules are checked again because the drop may come without a matching drag-move check.
    if (!ListViewOrderContentDragOver(Data, Position))
        return;
    // Only the first selected item moves, as in the list it was dragged from.
    MoveContentItems({FirstSelectedItem()}, fContent.Item(ItemAt(Position))->CategoryID);
}

// The list's auto-scrolling runs only while a drag is in progress.
void ContentManagerPage::ListViewOrderContentEndDrag()
{
    fAutoScroll->stop();
}

// Rebuilt from scratch each time; each action holds its category ID by value and moves whatever is
// selected when it is triggered.
void ContentManagerPage::RebuildMoveToMenu()
{
    MenuMoveSelectedItemsTo->clear();
    for (const ContentCategory &category : fContent.Categories()) {
        QAction *entry = MenuMoveSelectedItemsTo->addAction(MenuText(category.Header));
        entry->setData(category.ID);
        const int target = category.ID;
        connect(entry, &QAction::triggered, this,
                [this, target] { MoveContentItems(ListViewOrderContent->SelectedItems(), target); });
    }
}

// Item commands are enabled only when something is selected, and the delete entry names the
// category of the first selected item; Reload stays enabled either way.
void ContentManagerPage::PopupMenuContentManagerPopup()
{
    const ContentItem *item = fContent.Item(FirstSelectedItem());
    for (QAction *entry : {MenuMoveSelectedItemsTo->menuAction(), MenuViewContentItem, MenuOpenContentItem,
                           MenuDeleteSelectedContentItem, MenuContentDeleteGroup})
        entry->setEnabled(item != nullptr);
    const ContentCategory *category = item ? fContent.Category(item->CategoryID) : nullptr;
    MenuContentDeleteGroup->setText(category ? u"Delete Category \""_s + MenuText(category->Header) + u"\"..."_s
                                             : u"Delete Category..."_s);
    Reload1->setEnabled(true);
}

void ContentManagerPage::MenuViewContentItemClick()
{
    ViewContentItem(FirstSelectedItem());
}

void ContentManagerPage::MenuOpenContentItemClick()
{
    const int item = FirstSelectedItem();
    if (item >= 0)
        DesktopServices::openUrl(QUrl::fromLocalFile(fContent.ContentItemFileName(item)));
}

// The listed order's ID is kept as a string; empty means no order is listed, so there is nothing
// to reload.
void ContentManagerPage::Reload1Click()
{
    const QString order = fContent.CurrentOrderContentIDListed();
    if (!order.isEmpty())
        ListOrderContent(order.toInt());
}

// Middle button: selects the item under the pointer, then shows the context menu for the first
// selected item; on empty space the previous selection stays and is used.
void ContentManagerPage::ListViewOrderContentMouseDown(const QPoint &Position)
{
    const int under = ItemAt(Position);
    if (under >= 0)
        ListViewOrderContent->SelectItems({under});
    const int item = FirstSelectedItem();
    if (item >= 0)
        ShowShellContextMenu(item, ListViewOrderContent->viewport()->mapToGlobal(Position));
}

// A fresh menu is built each time; path and folder are taken by value before it runs, because the
// actions change fContent.
void ContentManagerPage::ShowShellContextMenu(int ItemID, const QPoint &GlobalPosition)
{
    const ContentItem *item = fContent.Item(ItemID);
    if (!item)
        return;
    const bool placeholder = item->IsPlaceholder();
    const QString path = fContent.ContentItemFileName(ItemID);
    const QString folder = fContent.ContentItemFolder(ItemID);

    QMenu menu(this);
    menu.setObjectName(u"ContentItemContextMenu"_s);
    menu.addAction(u"Open"_s, this, [path] { DesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    // Lists the desktop applications for the file's MIME type and launches the one chosen; a
    // failed launch shows an error dialog.
    QAction *openWith = menu.addAction(u"Open With…"_s, this, [this, path] {
        const QList<DesktopApplication> programs = ApplicationsFor(QMimeDatabase().mimeTypeForFile(path));
        if (programs.isEmpty()) {
            MessageBox::information(this, u"No program is known to open this file."_s);
            return;
        }
        OpenWithDialog chooser(path, programs, this);
        if (ModalDialogs::exec(chooser) != QDialog::Accepted || chooser.Chosen() < 0)
            return;
        const DesktopApplication &program = programs[chooser.Chosen()];
        if (!LaunchApplication(program, path))
            ShowErrorDialog(u"Error while starting "_s + program.Name + u" for:\r\n"_s + path, true);
    });
    // A placeholder has no file, so Open With and Move to Trash are disabled; Open, Show in Folder
    // and Copy Path stay enabled.
    openWith->setEnabled(!placeholder);
    menu.addSeparator();
    menu.addAction(u"Show in Folder"_s, this, [folder] { DesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    menu.addAction(u"Copy Path"_s, this, [path] { QGuiApplication::clipboard()->setText(path); });
    menu.addSeparator();
    QAction *trash = menu.addAction(u"Move to Trash"_s, this, [this, ItemID, path] {
        const QString question = u"Really move \""_s + QFileInfo(path).fileName() + u"\" to the trash?"_s;
        if (!MessageBox::confirm(this, question))
            return;
        const QList<int> selected = ListViewOrderContent->SelectedItems();
        Apply(fContent.DeleteContentFiles({ItemID}), selected);
        UpdateContentStatistics();
    });
    trash->setEnabled(!placeholder);
    // Blocks until the menu closes, so the check below sees the state after any chosen action.
    PopupMenus::exec(menu, GlobalPosition);

    // A file that is gone after the menu (another program removed it)
    // leaves the list.
    if (!placeholder && fContent.Item(ItemID) && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        const QList<int> selected = ListViewOrderContent->SelectedItems();
        Apply(fContent.DeleteContentFiles({ItemID}), selected);
        UpdateContentStatistics();
    }
}

// Returns the next item with a regular file in list order, stepping by Direction (1 or -1) and
// wrapping around; -1 when the list is empty or no item qualifies. An ID that is not in the list
// starts from the far end, so a forward step begins at the first item.
int ContentManagerPage::StepFrom(int ItemID, int Direction) const
{
    const QList<int> items = fModel->ItemsInListOrder();
    const qsizetype count = items.size();
    if (count == 0)
        return -1;
    qsizetype from = items.indexOf(ItemID);
    if (from < 0)
        from = Direction > 0 ? count - 1 : 0;
    // Items without a file (an "Empty" placeholder, a vanished file) are
    // passed over; after one round the item itself comes again.
    for (qsizetype step = 1; step <= count; ++step) {
        // The double modulo keeps the index non-negative on backward steps: with count 5, from 0
        // and Direction -1, step 1 gives ((-1 % 5) + 5) % 5 = 4.
        const qsizetype at = ((from + step * Direction) % count + count) % count;
        const int candidate = items[at];
        const ContentItem *item = fContent.Item(candidate);
        if (item && !item->IsPlaceholder() && IsRegularFile(item->FilePath))
            return candidate;
    }
    return -1;
}

// Prefetches two items ahead in the viewing direction and one behind, at the viewer's picture
// size; -1 and the item itself, which StepFrom returns when it is the only file, are skipped.
void ContentManagerPage::PrefetchAround(int ItemID, int Direction)
{
    if (!fFormView)
        return;
    const QSize area = fFormView->PictureArea();
    const int next = StepFrom(ItemID, Direction);
    const int afterNext = next >= 0 ? StepFrom(next, Direction) : -1;
    const int back = StepFrom(ItemID, -Direction);
    for (const int item : {next, afterNext, back}) {
        if (item >= 0 && item != ItemID)
            fViewerPictures.Prefetch(fContent.ContentItemFileName(item), area);
    }
}

// Shows the item in the viewer; placeholders and items whose path is not a regular file are
// ignored.
void ContentManagerPage::ViewContentItem(int ItemID)
{
    const ContentItem *item = fContent.Item(ItemID);
    if (!item || item->IsPlaceholder() || !IsRegularFile(item->FilePath))
        return;
    // The viewer is created once, so the slideshow signals are connected only once.
    if (!fFormView) {
        fFormView = new TFormView(window());
        connect(fFormView, &TFormView::SlideshowAdvance, this, &ContentManagerPage::SlideshowAdvance);
        connect(fFormView, &TFormView::SlideshowBackward, this, &ContentManagerPage::SlideshowBackward);
    }
    fFormView->Item = ItemID;
    // Task switchers and window lists name the viewer by the file on show.
    fFormView->setWindowTitle(QFileInfo(item->FilePath).fileName());
    {
        // The busy cursor lasts only for this block, while the picture is fetched.
        BusyCursor busy;
        // LoadPictureIntoViewer: decoded ahead when it could be.
        fFormView->ImgView32Preview->SetPicture(fViewerPictures.Picture(item->FilePath, fFormView->PictureArea()));
    }
    // Done after the current picture is set, so prefetching does not delay it.
    PrefetchAround(ItemID, fViewerDirection);
    // Only the first call runs the modal loop; slideshow steps come while it is already shown and
    // just replace the picture.
    if (!fFormView->isVisible())
        ModalDialogs::exec(*fFormView);
}

void ContentManagerPage::SlideshowAdvance()
{
    if (!fFormView)
        return;
    // Remembered so ViewContentItem prefetches ahead in the direction the user is going.
    fViewerDirection = 1;
    const int next = StepFrom(fFormView->Item, 1);
    if (next >= 0)
        ViewContentItem(next);
}

void ContentManagerPage::SlideshowBackward()
{
    if (!fFormView)
        return;
    fViewerDirection = -1;
    const int previous = StepFrom(fFormView->Item, -1);
    if (previous >= 0)
        ViewContentItem(previous);
}
