/*
 * Keeps the in-memory listing of an order's content. Categories are subfolders of the order
 * folder, items are files in them, and each empty category gets one placeholder item. Each public
 * operation changes the files on disk and the listing together, and reports the added, removed and
 * changed IDs in a ContentResult so the page can follow. Paths end in '/' and are built by
 * concatenation: data folder, order ID, category header. While fBusy is set, every operation that
 * checks it returns Busy at once, or false for ClearListing; BusyGuard holds it during listing,
 * adding a category and copying.
 */
#include "content/OrderContent.h"

#include "content/ContentCategories.h"
#include "content/FilesProcess.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

QString WithTrailingSeparator(const QString &Folder)
{
    return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

QString WithoutTrailingSeparator(const QString &Folder)
{
    // Strips every trailing '/' but keeps a lone "/". QFileInfo gives an empty fileName for a path
    // ending in '/', which IsCategoryFolderOfOrder would reject.
    QString path = Folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Like QDir::mkpath, with the system's reason when it fails.
bool MakeFolder(const QString &Folder, QString *Reason)
{
    // create_directories reports problems through the error code instead of throwing. Success is
    // judged by whether the folder exists afterwards, so a folder that already existed counts as
    // made.
    std::error_code error;
    // QFile::encodeName gives the path in the 8-bit encoding used for file names.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(Folder).toStdString()), error);
    if (QFileInfo(Folder).isDir())
        return true;
    *Reason = error ? QString::fromLocal8Bit(error.message()) : QStringLiteral("A file of that name is in the way.");
    return false;
}

ContentResult BusyResult()
{
    ContentResult result;
    result.Status = ContentStatus::Busy;
    return result;
}

ContentResult Failure(const QString &Message, const QString &Path = QString(), const QString &Reason = QString())
{
    ContentResult result;
    result.Status = ContentStatus::Failed;
    result.Failures.append(ContentFailure{Path, Message, Reason});
    return result;
}

void Conclude(ContentResult &Result, bool Stopped)
{
    // Stopped takes precedence over failures. With neither, the status is left as it was.
    if (Stopped)
        Result.Status = ContentStatus::Stopped;
    else if (!Result.Failures.isEmpty())
        Result.Status = ContentStatus::Failed;
}

// Names that are not text cannot be listed; the user learns which.
ContentFailure UnreadableNamesFailure(const QString &OrderFolder, const QStringList &Paths)
{
    // At most ten paths are shown, relative to the order folder. Example: 13 paths give 10 lines
    // and "... and 3 more".
    constexpr qsizetype Shown = 10;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(Shown, Paths.size()); ++i)
        lines.append(Paths[i].mid(OrderFolder.size()));
    if (Paths.size() > Shown)
        lines.append(QStringLiteral("... and %1 more").arg(Paths.size() - Shown));
    return ContentFailure{OrderFolder,
                          QStringLiteral("These files cannot be listed, because their names are not valid UTF-8 "
                                         "text:\r\n")
                              + lines.join(QStringLiteral("\r\n")),
                          QStringLiteral("Rename them with a file manager to see them here.")};
}

const QString NoLongerListed = QStringLiteral("The category is no longer listed. Please reload the items.");

} // namespace

// Sets the flag on construction and clears it in the destructor, so every return path of the
// guarded operation releases it.
class OrderContent::BusyGuard {
public:
    explicit BusyGuard(bool &Busy) : fBusy(Busy) { fBusy = true; }
    ~BusyGuard() { fBusy = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &fBusy;
};

OrderContent::OrderContent(const QString &DataFolder)
{
    SetDataFolder(DataFolder);
}

void OrderContent::SetDataFolder(const QString &DataFolder)
{
    // Stored absolute and ending in '/'. An empty folder leaves it empty, which makes OrderFolder
    // empty too.
    fDataFolder = DataFolder.isEmpty() ? QString() : WithTrailingSeparator(QFileInfo(DataFolder).absoluteFilePath());
}

QString OrderContent::OrderFolder() const
{
    // Empty means no order is listed; callers treat this as the absence of an order folder.
    if (fDataFolder.isEmpty() || fOrderID.isEmpty())
        return {};
    return fDataFolder + fOrderID + u'/';
}

ContentResult OrderContent::ListOrderContent(int OrderID, const ContentWork &Work)
{
    if (fBusy)
        return BusyResult();
    const BusyGuard guard(fBusy);
    ContentResult result;
    // The old listing is reported as removed before anything is added, so the page drops it even
    // when the new order has no folder.
    for (const ContentItem &item : std::as_const(fItems))
        result.Changes.RemovedItems.append(item.ID);
    for (const ContentCategory &category : std::as_const(fCategories))
        result.Changes.RemovedCategories.append(category.ID);
    fItems.clear();
    fCategories.clear();
    fNextCategoryID = 0;
    fOrderID = QString::number(OrderID);

    const QString orderFolder = OrderFolder();
    // A missing order folder is no failure: the result only carries the removals.
    if (orderFolder.isEmpty() || !QFileInfo(orderFolder).isDir())
        return result;
    bool stopped = false;
    for (const QString &header : ContentSubfolderNames(orderFolder)) {
        const int category = AddCategory(header, result.Changes);
        // On a stop the remaining subfolders are not listed. Categories listed so far, including
        // the interrupted one, stay.
        if (!ListCategoryFiles(category, Work, result.Changes)) {
            stopped = true;
            break;
        }
    }
    AddEmptyPlaceholders(result.Changes);
    result.Listed = !stopped;
    // Unreadable names are looked for only after a complete listing.
    const QStringList unreadable = stopped ? QStringList() : UnreadableEntryNames(orderFolder);
    if (!unreadable.isEmpty())
        result.Failures.append(UnreadableNamesFailure(orderFolder, unreadable));
    Conclude(result, stopped);
    return result;
}

bool OrderContent::ClearListing()
{
    if (fBusy)
        return false;
    // Returns no ContentChanges, so the page is not told which items disappeared.
    fItems.clear();
    fCategories.clear();
    fNextCategoryID = 0;
    fOrderID.clear();
    return true;
}

const ContentCategory *OrderContent::Category(int CategoryID) const
{
    const qsizetype index = CategoryIndex(CategoryID);
    // The pointer points into fCategories and is only valid until that list changes.
    return index < 0 ? nullptr : &fCategories[index];
}

const ContentItem *OrderContent::Item(int ItemID) const
{
    const qsizetype index = ItemIndex(ItemID);
    return index < 0 ? nullptr : &fItems[index];
}

QList<int> OrderContent::CategoryItems(int CategoryID) const
{
    QList<int> items;
    for (const ContentItem &item : fItems) {
        if (item.CategoryID == CategoryID)
            items.append(item.ID);
    }
    return items;
}

QString OrderContent::ContentCategoryFolder(int CategoryID) const
{
    const ContentCategory *category = Category(CategoryID);
    return category ? category->Folder : QString();
}

QString OrderContent::ContentItemFileName(int ItemID) const
{
    const ContentItem *item = Item(ItemID);
    if (!item)
        return {};
    // A placeholder has no file, so its category's folder stands in for it.
    return item->IsPlaceholder() ? ContentCategoryFolder(item->CategoryID) : item->FilePath;
}

QString OrderContent::ContentItemFolder(int ItemID) const
{
    const ContentItem *item = Item(ItemID);
    if (!item)
        return {};
    if (item->IsPlaceholder())
        return ContentCategoryFolder(item->CategoryID);
    return WithTrailingSeparator(QFileInfo(item->FilePath).absolutePath());
}

ContentResult OrderContent::AddContentCategory(const QString &Name, const ContentWork &Work)
{
    if (fBusy)
        return BusyResult();
    const BusyGuard guard(fBusy);
    const CategoryNameCheck check = CheckContentCategoryName(Name);
    if (!check.Usable())
        return Failure(CategoryNameProblemText(check));
    // The converted name is used both for the folder and for the duplicate check.
    const QString header = check.Converted;
    const QString errorText = QStringLiteral("Error while creating category: ") + header;
    if (OrderFolder().isEmpty())
        return Failure(errorText, QString(), QStringLiteral("No order is listed."));

    // Asking for a category already listed returns its ID, with no changes and no folder created.
    for (const ContentCategory &category : std::as_const(fCategories)) {
        if (category.Header == header) {
            ContentResult result;
            result.CategoryID = category.ID;
            return result;
        }
    }
    const QString folder = OrderFolder() + header;
    // Recorded before creating the folder. Only a folder that was already there can hold files to
    // list; a new one is empty.
    const bool existed = QFileInfo(folder).isDir();
    QString reason;
    if (!MakeFolder(folder, &reason))
        return Failure(errorText, folder, reason);

    ContentResult result;
    result.CategoryID = AddCategory(header, result.Changes);
    // Example: for a new folder the listing is skipped and the category gets a placeholder. For an
    // existing one its files are listed, and a stop yields Stopped.
    const bool complete = !existed || ListCategoryFiles(result.CategoryID, Work, result.Changes);
    AddEmptyPlaceholders(result.Changes);
    Conclude(result, !complete);
    return result;
}

ContentResult OrderContent::CopyContentFiles(const QStringList &Sources, int CategoryID, const ContentWork &Work)
{
    if (fBusy)
        return BusyResult();
    const BusyGuard guard(fBusy);
    if (fCategories.isEmpty())
        return Failure(QStringLiteral("There are no categories, please add a category first!"));
    const ContentCategory *category = Category(CategoryID);
    if (!category)
        return Failure(NoLongerListed);
    const QString folder = category->Folder;

    // The sizes of all sources are summed first so progress spans the whole batch. Negative sizes
    // count as 0.
    qint64 total = 0;
    for (const QString &source : Sources)
        total += std::max<qint64>(0, GetFileSize(source));
    qint64 before = 0;
    ContentWork fileWork;
    fileWork.StopRequested = Work.StopRequested;
    // Each file's progress is offset by the bytes of the files before it. Example: sources of 100
    // and 50 bytes, at 20 bytes into the second, report 120 of 150. The lambda captures `before`
    // by reference, so it sees each update.
    fileWork.Progress = [&](const ContentProgress &progress) {
        Work.Report(progress.FileName, before + progress.Position, total);
    };

    ContentResult result;
    bool stopped = false;
    for (const QString &source : Sources) {
        if (Work.Stop()) {
            stopped = true;
            break;
        }
        QString destination;
        QString reason;
        // The path that CopyFileWithoutOverwriting reports in destination is the one the new item
        // gets.
        const FileWorkResult copied = CopyFileWithoutOverwriting(source, folder, fileWork, &destination, &reason);
        if (copied == FileWorkResult::Stopped) {
            stopped = true;
            break;
        }
        if (copied == FileWorkResult::Failed) {
            result.Failures.append(ContentFailure{
                source,
                QStringLiteral("Error while adding content file name: \r\n") + source + QStringLiteral("\r\nas:\r\n")
                    + destination,
                reason});
        } else {
            // Each success first removes the category's placeholder, if any, and then adds the
            // real item.
            RemoveEmptyPlaceholder(CategoryID, result.Changes);
            AddItem(CategoryID, destination, result.Changes);
        }
        // Advanced after failures too, so the reported position keeps pace with the files handled.
        before += std::max<qint64>(0, GetFileSize(source));
    }
    Conclude(result, stopped);
    return result;
}

ContentResult OrderContent::MoveContentItems(const QList<int> &ItemIDs, int TargetCategoryID)
{
    if (fBusy)
        return BusyResult();
    const ContentCategory *target = Category(TargetCategoryID);
    if (!target)
        return Failure(NoLongerListed);
    const QString targetFolder = target->Folder;
    ContentResult result;
    for (const int itemID : ItemIDs) {
        const qsizetype index = ItemIndex(itemID);
        // Silently skipped: unknown IDs, placeholders, and items already in the target category.
        if (index < 0 || fItems[index].IsPlaceholder() || fItems[index].CategoryID == TargetCategoryID)
            continue;
        const QString source = fItems[index].FilePath;
        QString destination;
        QString reason;
        if (!MoveFileWithoutOverwriting(source, targetFolder, &destination, &reason)) {
            result.Failures.append(ContentFailure{
                source, QStringLiteral("Error while copying file:\r\n") + source + QStringLiteral("\r\nto:\r\n") + destination,
                reason});
            continue;
        }
        RemoveEmptyPlaceholder(TargetCategoryID, result.Changes);
        // Looked up again because RemoveEmptyPlaceholder may have removed an item from fItems,
        // shifting the index found above.
        ContentItem &item = fItems[ItemIndex(itemID)];
        item.CategoryID = TargetCategoryID;
        item.FilePath = destination;
        item.Caption = QFileInfo(destination).fileName();
        // The item keeps its ID and is reported as changed, not removed and added.
        result.Changes.ChangedItems.append(itemID);
    }
    // A source category left empty by the moves gets its placeholder here.
    AddEmptyPlaceholders(result.Changes);
    Conclude(result, false);
    return result;
}

ContentResult OrderContent::DeleteContentFiles(const QList<int> &ItemIDs)
{
    if (fBusy)
        return BusyResult();
    ContentResult result;
    for (const int itemID : ItemIDs) {
        const ContentItem *item = Item(itemID);
        if (!item || item->IsPlaceholder())
            continue;
        const QString path = item->FilePath;
        QString reason;
        // QFileInfo::exists follows links, so a broken link counts as existing here and is
        // trashed. Only a file that is really gone leaves the listing without being trashed.
        const bool vanished = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        if (vanished || MoveToTrash(path, &reason)) {
            RemoveItem(itemID, result.Changes);
            continue;
        }
        result.Failures.append(ContentFailure{path, QStringLiteral("Error deleting file:\r\n") + path, reason});
    }
    AddEmptyPlaceholders(result.Changes);
    Conclude(result, false);
    return result;
}

ContentResult OrderContent::DeleteContentCategory(int CategoryID)
{
    if (fBusy)
        return BusyResult();
    const ContentCategory *category = Category(CategoryID);
    if (!category)
        return Failure(NoLongerListed);
    // Trailing separators are stripped so QFileInfo sees the folder's own name.
    const QString folder = WithoutTrailingSeparator(category->Folder);
    const QString errorText = QStringLiteral("Error while deleting category: ") + category->Header;
    // Only a direct subfolder of the listed order folder can be trashed.
    if (!IsCategoryFolderOfOrder(folder))
        return Failure(errorText, folder, QStringLiteral("It is not a category folder of the order."));
    QString reason;
    // A folder that is already gone is still removed from the listing.
    if (QFileInfo::exists(folder) && !MoveToTrash(folder, &reason))
        return Failure(errorText, folder, reason);

    ContentResult result;
    // CategoryItems returns a list of IDs, so removing items while walking it is safe. The
    // category's placeholder goes too.
    for (const int itemID : CategoryItems(CategoryID))
        RemoveItem(itemID, result.Changes);
    // RemoveItem only touches fItems, so the category's index is still the one to remove. No
    // placeholder is needed for a category that is gone.
    fCategories.removeAt(CategoryIndex(CategoryID));
    result.Changes.RemovedCategories.append(CategoryID);
    return result;
}

qint64 OrderContent::CategoryFileCount(int CategoryID) const
{
    const ContentCategory *category = Category(CategoryID);
    // Counts files in the folder on disk, not the listed items.
    return category ? ContentFolderFiles(category->Folder).size() : 0;
}

ContentStatistics OrderContent::Statistics(const QList<int> &SelectedItemIDs, int FocusedItemID) const
{
    // Placeholders count as items but add no size.
    const auto sizeOf = [](const ContentItem &item) {
        return item.IsPlaceholder() ? 0 : std::max<qint64>(0, GetFileSize(item.FilePath));
    };
    ContentStatistics statistics;
    for (const ContentItem &item : fItems) {
        ++statistics.TotalItems;
        statistics.TotalSize += sizeOf(item);
    }
    for (const int itemID : SelectedItemIDs) {
        if (const ContentItem *item = Item(itemID)) {
            ++statistics.SelectedItems;
            statistics.SelectedSize += sizeOf(*item);
        }
    }
    // The group is the focused item's category. With no focus (a negative ID), the first selected
    // item stands in; with neither, no group is counted.
    const int groupItem = FocusedItemID >= 0 || SelectedItemIDs.isEmpty() ? FocusedItemID : SelectedItemIDs.first();
    if (const ContentItem *focused = Item(groupItem)) {
        for (const ContentItem &item : fItems) {
            if (item.CategoryID == focused->CategoryID) {
                ++statistics.GroupItems;
                statistics.GroupSize += sizeOf(item);
            }
        }
    }
    return statistics;
}

int OrderContent::AddCategory(const QString &Header, ContentChanges &Changes)
{
    // Category IDs only grow within a listing; ListOrderContent and ClearListing restart them at
    // 0.
    const int id = fNextCategoryID++;
    fCategories.append(ContentCategory{id, Header, OrderFolder() + Header + u'/'});
    Changes.AddedCategories.append(id);
    return id;
}

int OrderContent::AddItem(int CategoryID, const QString &FilePath, ContentChanges &Changes)
{
    // fNextItemID is not reset by ListOrderContent or ClearListing, so item IDs keep growing
    // across listings.
    const int id = fNextItemID++;
    // An empty path marks a placeholder, which gets the placeholder caption instead of a file
    // name.
    const QString caption = FilePath.isEmpty() ? QString::fromUtf16(PlaceholderCaption) : QFileInfo(FilePath).fileName();
    fItems.append(ContentItem{id, CategoryID, caption, FilePath});
    Changes.AddedItems.append(id);
    return id;
}

void OrderContent::RemoveItem(int ItemID, ContentChanges &Changes)
{
    const qsizetype index = ItemIndex(ItemID);
    if (index < 0)
        return;
    fItems.removeAt(index);
    // An item added and removed within one operation never reached the page.
    if (!Changes.AddedItems.removeOne(ItemID))
        Changes.RemovedItems.append(ItemID);
    // A removed item is also dropped from ChangedItems, so the page is not asked to update an item
    // it removes.
    Changes.ChangedItems.removeOne(ItemID);
}

void OrderContent::RemoveEmptyPlaceholder(int CategoryID, ContentChanges &Changes)
{
    for (const ContentItem &item : std::as_const(fItems)) {
        // At most one placeholder is removed. The loop returns at once, since RemoveItem has just
        // changed the list it walks.
        if (item.CategoryID == CategoryID && item.IsPlaceholder()) {
            RemoveItem(item.ID, Changes);
            return;
        }
    }
}

void OrderContent::AddEmptyPlaceholders(ContentChanges &Changes)
{
    for (const ContentCategory &category : std::as_const(fCategories)) {
        // Calls CategoryItems once per category, so the cost grows with categories times items.
        if (CategoryItems(category.ID).isEmpty())
            AddItem(category.ID, QString(), Changes);
    }
}

bool OrderContent::ListCategoryFiles(int CategoryID, const ContentWork &Work, ContentChanges &Changes)
{
    bool stopped = false;
    const QStringList files = ContentFolderFiles(ContentCategoryFolder(CategoryID), Work, &stopped);
    if (stopped)
        return false;
    // The placeholder is removed only when there are files to replace it.
    if (!files.isEmpty())
        RemoveEmptyPlaceholder(CategoryID, Changes);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (Work.Stop())
            return false;
        AddItem(CategoryID, files[i], Changes);
        // Progress here counts files, not bytes.
        Work.Report(files[i], i + 1, files.size());
    }
    return true;
}

bool OrderContent::IsCategoryFolderOfOrder(const QString &Folder) const
{
    const QFileInfo folder(Folder);
    const QString name = folder.fileName();
    // Rejects names that could not be one subfolder of the order: empty, "." and "..".
    if (name.isEmpty() || name == u"." || name == u".." || OrderFolder().isEmpty())
        return false;
    // Canonical paths resolve links and ".." and are empty for a path that does not exist. A
    // vanished order folder therefore never matches.
    const QString orderFolder = QFileInfo(OrderFolder()).canonicalFilePath();
    const QString parent = QFileInfo(folder.absolutePath()).canonicalFilePath();
    return !orderFolder.isEmpty() && parent == orderFolder;
}

qsizetype OrderContent::ItemIndex(int ItemID) const
{
    for (qsizetype i = 0; i < fItems.size(); ++i) {
        if (fItems[i].ID == ItemID)
            return i;
    }
    return -1;
}

qsizetype OrderContent::CategoryIndex(int CategoryID) const
{
    for (qsizetype i = 0; i < fCategories.size(); ++i) {
        if (fCategories[i].ID == CategoryID)
            return i;
    }
    return -1;
}

QString ContentCategoryDeleteQuestion(const QString &Header, qint64 FileCount)
{
    return QStringLiteral("Really delete the category \"") + Header + QStringLiteral("\" and its ")
           + QString::number(FileCount) + QStringLiteral(" file(s)?");
}
