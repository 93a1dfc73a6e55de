#pragma once

#include <QAbstractItemView>
#include <QList>
#include <QSet>

#include <functional>

class ContentListModel;

// The content list: large icons (the thumbnails) in groups, one group per
// category with its name as the header, the items of a group flowing in
// rows below it. Multiple selection with the mouse (also by dragging a
// rectangle), the keyboard and Ctrl/Shift; the selection stays visible
// without the focus. Items can be dragged; where a drop may land is decided
// by the drop handlers.
class ContentListView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit ContentListView(QWidget *Parent = nullptr);

    void setModel(QAbstractItemModel *Model) override;
    ContentListModel *ContentModel() const { return fModel; }

    // The size of every thumbnail; the cells are made to fit it.
    void SetThumbnailSize(const QSize &Size);
    QSize ThumbnailSize() const { return fThumbnailSize; }

    // Categories whose groups are hidden (the category filter).
    void SetHiddenCategories(const QSet<int> &CategoryIDs);
    bool IsCategoryHidden(int CategoryID) const { return fHiddenCategories.contains(CategoryID); }

    // The drop rules: whether Data may be dropped at the viewport position,
    // and what a drop there does.
    using DropCheck = std::function<bool(const QMimeData *Data, const QPoint &Position)>;
    using DropAction = std::function<void(const QMimeData *Data, const QPoint &Position)>;
    void SetDropHandlers(DropCheck Check, DropAction Drop);

    // The selected items in list order.
    QList<int> SelectedItems() const;
    // Selects only these items; the current item becomes the first of them.
    void SelectItems(const QList<int> &ItemIDs);
    // Where the group header of the category is, in viewport coordinates.
    QRect CategoryHeaderRect(int CategoryID) const;

    QRect visualRect(const QModelIndex &Index) const override;
    void scrollTo(const QModelIndex &Index, ScrollHint Hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &Point) const override;

Q_SIGNALS:
    void MiddleButtonPressed(const QPoint &Position);
    void DoubleClicked();
    void DragEnded();

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &Index) const override;
    void setSelection(const QRect &Rect, QItemSelectionModel::SelectionFlags Flags) override;
    QRegion visualRegionForSelection(const QItemSelection &Selection) const override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex &TopLeft, const QModelIndex &BottomRight,
                     const QList<int> &Roles = QList<int>()) override;
    void reset() override;

    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void startDrag(Qt::DropActions SupportedActions) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dragLeaveEvent(QDragLeaveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    struct GroupLayout {
        QModelIndex Category;
        QRect Header;      // in content coordinates; empty when hidden
        QList<QRect> Items; // in content coordinates
    };

    void DoLayout();
    QSize CellSize() const;
    int HeaderHeight() const;
    QRect ContentRect(const QModelIndex &Index) const;
    QModelIndex ItemIndex(int Group, int Row) const;
    QList<QModelIndex> VisibleItems() const;
    QModelIndex NearestItem(const QModelIndex &From, int DirectionX, int DirectionY) const;
    void PaintItem(QPainter &Painter, const QModelIndex &Index, const QRect &Rect) const;
    void PaintHeader(QPainter &Painter, const QModelIndex &Category, const QRect &Rect) const;
    bool CanDrop(const QDropEvent *Event) const;

    ContentListModel *fModel = nullptr;
    QSize fThumbnailSize{160, 120};
    QSet<int> fHiddenCategories;
    QList<GroupLayout> fLayout;
    int fContentHeight = 0;
    int fContentWidth = 0;
    bool fLayoutPending = false;
    DropCheck fDropCheck;
    DropAction fDrop;
    QPoint fPressPosition; // in content coordinates
    QRect fRubberBand;     // in content coordinates while a rectangle is drawn
};
