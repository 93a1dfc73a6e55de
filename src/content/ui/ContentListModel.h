#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPixmap>

class OrderContent;

// The content list's model: one top-level row per category (a group of
// the list, in listing order) and below it one row per item of the
// category. It mirrors an OrderContent, which it reads but never changes,
// and keeps the thumbnail image list (ImageListContentThumbnails): every
// item shows the image at its thumbnail index.
class ContentListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum ItemDataRole {
        ItemIdRole = Qt::UserRole + 1, // -1 for a category row
        CategoryIdRole,
        PlaceholderRole,
        FilePathRole,
        ThumbnailIndexRole,
    };

    // What a drag from the list carries: the items and the list they came from.
    static const QString MimeType;

    explicit ContentListModel(const OrderContent &Content, QObject *Parent = nullptr);

    // Reads the content's categories and items afresh. Thumbnail indexes of
    // items that are still listed stay.
    void Rebuild();

    // ImageListContentThumbnails.
    int AddThumbnail(const QPixmap &Image);
    void ReplaceThumbnail(int Index, const QPixmap &Image);
    void ClearThumbnails();
    int ThumbnailCount() const { return int(fThumbnails.size()); }
    QPixmap Thumbnail(int Index) const;
    void SetItemThumbnail(int ItemID, int Index);
    int ItemThumbnail(int ItemID) const { return fItemThumbnails.value(ItemID, -1); }

    QModelIndex IndexOfItem(int ItemID) const;
    QModelIndex IndexOfCategory(int CategoryID) const;
    int ItemId(const QModelIndex &Index) const;
    int CategoryId(const QModelIndex &Index) const;
    bool IsCategoryRow(const QModelIndex &Index) const { return Index.isValid() && !Index.parent().isValid(); }
    // Every item in the order the list shows them, group by group.
    QList<int> ItemsInListOrder() const;

    // The items of a drag that started in this list; empty for any other.
    QList<int> DraggedItems(const QMimeData *Data) const;

    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &Indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    struct Group {
        int CategoryID = -1;
        QList<int> Items;
    };

    QByteArray DragToken() const;

    const OrderContent &fContent;
    QList<Group> fGroups;
    QHash<int, QPair<int, int>> fItemPlaces; // item ID -> group, row
    QList<QPixmap> fThumbnails;
    QHash<int, int> fItemThumbnails; // item ID -> thumbnail index
    QHash<int, int> fThumbnailItems; // thumbnail index -> item ID
};
