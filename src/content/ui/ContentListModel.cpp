/*
 * Builds a two-level tree over an OrderContent. Top-level rows are categories in the content's
 * order, and each has child rows for its items. Rebuild rereads everything inside a model reset
 * and records each item's group and row in fItemPlaces, so IndexOfItem is a single hash lookup.
 * Each index stores its group in internalId: 0 marks a category row, and group + 1 marks an item
 * row of that group. Thumbnails are an append-only pixmap list, linked to items by one hash each
 * way, so a replaced image can repaint its item. A drag carries a token naming this model, and
 * only drags with that token are read back as item lists.
 */
#include "ContentListModel.h"

#include "content/OrderContent.h"

#include <QCoreApplication>
#include <QMimeData>

using namespace Qt::Literals::StringLiterals;

const QString ContentListModel::MimeType = u"application/x-kalvora-content-items"_s;

ContentListModel::ContentListModel(const OrderContent &Content, QObject *Parent)
    : QAbstractItemModel(Parent)
    , fContent(Content)
{
}

void ContentListModel::Rebuild()
{
    beginResetModel();
    fGroups.clear();
    fItemPlaces.clear();
    // Maps each category ID to its group position; items are placed into groups through this map.
    QHash<int, int> groupOf;
    for (const ContentCategory &category : fContent.Categories()) {
        groupOf.insert(category.ID, int(fGroups.size()));
        fGroups.append(Group{category.ID, {}});
    }
    QHash<int, int> stillListed;
    fThumbnailItems.clear();
    for (const ContentItem &item : fContent.Items()) {
        const int group = groupOf.value(item.CategoryID, -1);
        // Items whose category is not listed get no row, no entry in fItemPlaces and, below, no
        // thumbnail link.
        if (group < 0)
            continue;
        // The row is the item's position among its category's items in the content's item order.
        // For example, the third item of a category met here gets row 2.
        fItemPlaces.insert(item.ID, {group, int(fGroups[group].Items.size())});
        fGroups[group].Items.append(item.ID);
        // Only thumbnail links of items that are still listed survive. stillListed replaces
        // fItemThumbnails after the loop, and fThumbnailItems is rebuilt from the same links. The
        // pixmaps themselves are kept.
        const int thumbnail = fItemThumbnails.value(item.ID, -1);
        if (thumbnail >= 0) {
            stillListed.insert(item.ID, thumbnail);
            fThumbnailItems.insert(thumbnail, item.ID);
        }
    }
    fItemThumbnails = stillListed;
    endResetModel();
}

int ContentListModel::AddThumbnail(const QPixmap &Image)
{
    fThumbnails.append(Image);
    // Returns the new image's position. For example, the first image added after ClearThumbnails
    // gets 0.
    return int(fThumbnails.size()) - 1;
}

void ContentListModel::ReplaceThumbnail(int Index, const QPixmap &Image)
{
    if (Index < 0 || Index >= fThumbnails.size())
        return;
    fThumbnails[Index] = Image;
    // Repaints only the item linked to this index. With no linked item, IndexOfItem(-1) is invalid
    // and nothing is signalled.
    const QModelIndex changed = IndexOfItem(fThumbnailItems.value(Index, -1));
    if (changed.isValid())
        Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
}

void ContentListModel::ClearThumbnails()
{
    fThumbnails.clear();
    fItemThumbnails.clear();
    fThumbnailItems.clear();
    // Signals a DecorationRole change over the top-level rows 0 to groups-1.
    if (!fGroups.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(fGroups.size()) - 1, 0), {Qt::DecorationRole});
}

QPixmap ContentListModel::Thumbnail(int Index) const
{
    return Index >= 0 && Index < fThumbnails.size() ? fThumbnails[Index] : QPixmap();
}

void ContentListModel::SetItemThumbnail(int ItemID, int Index)
{
    // Drops the reverse link of the item's previous index. If the item had none, removing key -1
    // finds nothing.
    fThumbnailItems.remove(fItemThumbnails.value(ItemID, -1));
    fItemThumbnails.insert(ItemID, Index);
    fThumbnailItems.insert(Index, ItemID);
    const QModelIndex changed = IndexOfItem(ItemID);
    if (changed.isValid())
        Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
}

QModelIndex ContentListModel::IndexOfItem(int ItemID) const
{
    const auto place = fItemPlaces.constFind(ItemID);
    if (place == fItemPlaces.constEnd())
        return {};
    // Item rows carry group + 1 as their internal id, so that 0 can mark category rows. For
    // example, row 3 of group 0 gets id 1.
    return createIndex(place->second, 0, quintptr(place->first + 1));
}

QModelIndex ContentListModel::IndexOfCategory(int CategoryID) const
{
    for (int group = 0; group < fGroups.size(); ++group) {
        if (fGroups[group].CategoryID == CategoryID)
            return createIndex(group, 0, quintptr(0));
    }
    return {};
}

int ContentListModel::ItemId(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.internalId() == 0)
        return -1;
    // QList::value returns an empty Group for an out-of-range group, so an out-of-date index
    // yields -1 instead of reading past the end.
    const Group &group = fGroups.value(int(Index.internalId()) - 1);
    return group.Items.value(Index.row(), -1);
}

int ContentListModel::CategoryId(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return -1;
    // For a category row the group is its own row; for an item row it is internalId - 1.
    const int group = Index.internalId() == 0 ? Index.row() : int(Index.internalId()) - 1;
    return group < fGroups.size() ? fGroups[group].CategoryID : -1;
}

QList<int> ContentListModel::ItemsInListOrder() const
{
    QList<int> items;
    for (const Group &group : fGroups)
        items += group.Items;
    return items;
}

QByteArray ContentListModel::DragToken() const
{
    // The process id and the model's address in hex, joined by a colon, so the token names one
    // model in one running program.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(quintptr(this), 16);
}

QList<int> ContentListModel::DraggedItems(const QMimeData *Data) const
{
    if (!Data || !Data->hasFormat(MimeType))
        return {};
    // The payload is the token on the first line, then the item IDs separated by spaces on the
    // second line.
    const QList<QByteArray> lines = Data->data(MimeType).split('\n');
    if (lines.size() < 2 || lines.first() != DragToken())
        return {};
    QList<int> items;
    for (const QByteArray &id : lines[1].split(' ')) {
        bool ok = false;
        const int item = id.toInt(&ok);
        // Entries that are not numbers, or IDs not currently listed, are dropped.
        if (ok && fItemPlaces.contains(item))
            items.append(item);
    }
    return items;
}

QModelIndex ContentListModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (Column != 0 || Row < 0)
        return {};
    if (!Parent.isValid())
        return Row < fGroups.size() ? createIndex(Row, 0, quintptr(0)) : QModelIndex();
    // Children exist only under category rows; item rows never have children.
    if (Parent.internalId() != 0 || Parent.row() >= fGroups.size() || Row >= fGroups[Parent.row()].Items.size())
        return {};
    return createIndex(Row, 0, quintptr(Parent.row() + 1));
}

QModelIndex ContentListModel::parent(const QModelIndex &Child) const
{
    if (!Child.isValid() || Child.internalId() == 0)
        return {};
    // Rebuilds the parent category's index from the group stored in the child.
    return createIndex(int(Child.internalId()) - 1, 0, quintptr(0));
}

int ContentListModel::rowCount(const QModelIndex &Parent) const
{
    if (!Parent.isValid())
        return int(fGroups.size());
    if (Parent.internalId() == 0 && Parent.row() < fGroups.size())
        return int(fGroups[Parent.row()].Items.size());
    return 0;
}

int ContentListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ContentListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid())
        return {};
    if (IsCategoryRow(Index)) {
        const ContentCategory *category = fContent.Category(CategoryId(Index));
        if (!category)
            return {};
        switch (Role) {
        case Qt::DisplayRole:
            return category->Header;
        case CategoryIdRole:
            return category->ID;
        case ItemIdRole:
            // Category rows report -1 as their item ID, as the role's contract states.
            return -1;
        default:
            return {};
        }
    }
    const ContentItem *item = fContent.Item(ItemId(Index));
    if (!item)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return item->Caption;
    case Qt::ToolTipRole:
        // Placeholder items show their category's folder as the tooltip instead of a file path.
        return item->IsPlaceholder() ? fContent.ContentCategoryFolder(item->CategoryID) : item->FilePath;
    case Qt::DecorationRole:
        // ItemThumbnail gives -1 when the item is unlinked, and Thumbnail then returns a null
        // pixmap.
        return Thumbnail(ItemThumbnail(item->ID));
    case ItemIdRole:
        return item->ID;
    case CategoryIdRole:
        return item->CategoryID;
    case PlaceholderRole:
        return item->IsPlaceholder();
    case FilePathRole:
        return item->FilePath;
    case ThumbnailIndexRole:
        return ItemThumbnail(item->ID);
    default:
        return {};
    }
}

Qt::ItemFlags ContentListModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    if (IsCategoryRow(Index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ContentListModel::mimeTypes() const
{
    return {MimeType};
}

QMimeData *ContentListModel::mimeData(const QModelIndexList &Indexes) const
{
    QByteArrayList ids;
    for (const QModelIndex &index : Indexes) {
        const int item = ItemId(index);
        if (item >= 0)
            ids.append(QByteArray::number(item));
    }
    auto *data = new QMimeData;
    data->setData(MimeType, DragToken() + '\n' + ids.join(' '));
    return data;
}
