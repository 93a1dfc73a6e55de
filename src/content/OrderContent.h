#pragma once

#include "content/ContentFileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

// The listed content of one order: its folder below the data folder
// (data folder / order ID / category / file), one category per folder
// directly inside the order folder, one item per file of a category folder
// and its subfolders, and one "Empty" placeholder for every category without
// files. Every operation that changes the folders also keeps this listing
// in step and says what changed, so that the content page only mirrors it.
//
// Nothing here shows a window or processes UI events. The long operations
// (listing, copying) report progress and can be stopped through
// ContentWork; while one of them runs, every other changing call is refused
// with ContentStatus::Busy, so a progress window that keeps the UI alive
// cannot pull the listing away from under the running loop.

struct ContentCategory {
    int ID = -1;
    QString Header; // the folder's name
    QString Folder; // absolute path with a trailing "/"
};

struct ContentItem {
    int ID = -1; // unique for the object's lifetime, never reused
    int CategoryID = -1;
    QString Caption;  // file name without folder; "Empty" for a placeholder
    QString FilePath; // the file's real path, also inside subfolders; empty for a placeholder

    bool IsPlaceholder() const { return FilePath.isEmpty(); }
};

enum class ContentStatus {
    Done,    // everything asked for was done (or nothing needed doing)
    Failed,  // some or all of it failed; see Failures
    Stopped, // the stop check ended the work early; what was done so far stays
    Busy,    // refused: a listing or copy is still running
};

struct ContentFailure {
    QString Path;
    QString Message; // the text to show to the user
    QString Reason;  // what the system said, for a second line
};

// What an operation changed in the listing, for the page to mirror.
struct ContentChanges {
    QList<int> AddedItems;
    QList<int> RemovedItems;
    QList<int> ChangedItems; // category and path changed (moved)
    QList<int> AddedCategories;
    QList<int> RemovedCategories;
};

struct ContentResult {
    ContentStatus Status = ContentStatus::Done;
    QList<ContentFailure> Failures;
    ContentChanges Changes;
    int CategoryID = -1;   // AddContentCategory: the category made or found
    bool Listed = false;   // ListOrderContent: the order folder exists and was listed

    bool Succeeded() const { return Status == ContentStatus::Done; }
};

struct ContentStatistics {
    qint64 TotalItems = 0; // placeholders included, as the list shows them
    qint64 TotalSize = 0;
    qint64 GroupItems = 0; // the category of the focused item
    qint64 GroupSize = 0;
    qint64 SelectedItems = 0;
    qint64 SelectedSize = 0;
};

class OrderContent {
public:
    static constexpr const char16_t *PlaceholderCaption = u"Empty";

    // DataFolder as in the settings; a trailing separator is optional.
    explicit OrderContent(const QString &DataFolder = QString());

    void SetDataFolder(const QString &DataFolder);
    QString DataFolder() const { return fDataFolder; }

    // Lists the order's folder: categories by name, each category's files in
    // ContentFolderFiles order. Progress: every file, Position counting
    // within its category and Maximum = the category's file count (the page
    // shows its progress window only above 10). Listed is false when the
    // order has no folder yet; the order is the current one either way.
    ContentResult ListOrderContent(int OrderID, const ContentWork &Work = {});

    // Forgets the listing and the current order, so that the next request
    // lists again; refused (false) while a listing or copy runs.
    bool ClearListing();

    // Empty before the first listing.
    QString CurrentOrderContentIDListed() const { return fOrderID; }
    // The current order's folder with a trailing "/"; empty before a listing.
    QString OrderFolder() const;

    const QList<ContentCategory> &Categories() const { return fCategories; }
    const QList<ContentItem> &Items() const { return fItems; }
    const ContentCategory *Category(int CategoryID) const;
    const ContentItem *Item(int ItemID) const;
    QList<int> CategoryItems(int CategoryID) const;

    // The category folder with a trailing "/"; empty for an unknown ID.
    QString ContentCategoryFolder(int CategoryID) const;
    // The item's real file; for a placeholder its category folder.
    QString ContentItemFileName(int ItemID) const;
    // The folder that holds the item's file (its category folder for a
    // placeholder): what "Open Content Folder" opens.
    QString ContentItemFolder(int ItemID) const;

    // Creates the category folder (and the order folder when missing) for a
    // name that CheckContentCategoryName accepts, and adds its category.
    // A category that is already listed under that name is not added twice
    // (CategoryID then names it); a folder that existed without being listed
    // brings its files along.
    ContentResult AddContentCategory(const QString &Name, const ContentWork &Work = {});

    // Copies the files into the category, each under its own name or, when
    // that is taken, as "name (2).ext" and so on; an existing file is never
    // overwritten. A failed file is reported and the next one follows.
    // Progress: FileName = the source, Position and Maximum in bytes over all
    // files.
    ContentResult CopyContentFiles(const QStringList &Sources, int CategoryID, const ContentWork &Work = {});

    // Moves the files of the items into the target category under their own
    // names or numbered ones (never overwriting). Placeholders and items
    // already there are left alone. A target that is no longer listed fails.
    ContentResult MoveContentItems(const QList<int> &ItemIDs, int TargetCategoryID);

    // Moves the items' files to the trash. An item whose file the trash did
    // not take stays listed and is reported; placeholders are skipped.
    ContentResult DeleteContentFiles(const QList<int> &ItemIDs);

    // Moves the category folder with everything inside to the trash and then
    // removes the category. On failure the category stays listed. Only a
    // folder directly inside the order folder is ever touched.
    ContentResult DeleteContentCategory(int CategoryID);

    // Files in the category folder on disk now (for the delete question).
    qint64 CategoryFileCount(int CategoryID) const;

    // The totals under the list. The group is the focused item's category,
    // or the first selected item's when FocusedItemID is -1. Items without
    // an existing file (placeholders, vanished files) count with size 0.
    ContentStatistics Statistics(const QList<int> &SelectedItemIDs, int FocusedItemID = -1) const;

    bool Busy() const { return fBusy; }

private:
    class BusyGuard;

    int AddCategory(const QString &Header, ContentChanges &Changes);
    int AddItem(int CategoryID, const QString &FilePath, ContentChanges &Changes);
    void RemoveItem(int ItemID, ContentChanges &Changes);
    void RemoveEmptyPlaceholder(int CategoryID, ContentChanges &Changes);
    void AddEmptyPlaceholders(ContentChanges &Changes);
    bool ListCategoryFiles(int CategoryID, const ContentWork &Work, ContentChanges &Changes);
    bool IsCategoryFolderOfOrder(const QString &Folder) const;
    qsizetype ItemIndex(int ItemID) const;
    qsizetype CategoryIndex(int CategoryID) const;

    QString fDataFolder;
    QString fOrderID;
    QList<ContentCategory> fCategories;
    QList<ContentItem> fItems;
    int fNextItemID = 0;
    int fNextCategoryID = 0;
    bool fBusy = false;
};

// "Really delete the category ..." with its name and file count.
QString ContentCategoryDeleteQuestion(const QString &Header, qint64 FileCount);
