/*
 * Shows a ContentListModel as a grid. Each category gets a full-width header strip, followed by
 * its items as fixed-size cells wrapped into as many columns as fit the viewport width. DoLayout
 * computes every rectangle in content coordinates into fLayout, and it reruns when the model is
 * set or reset, on resize, and when the thumbnail size or the hidden categories change. Painting,
 * hit testing, keyboard moves and rubber-band selection all read those rectangles, shifted by the
 * scroll bar values. A hidden category keeps a group entry with a null header and null item rects,
 * so group and row positions still match the model. Drops are judged and carried out by the two
 * handlers passed to SetDropHandlers.
 */
#include "ContentListView.h"

#include "ContentListModel.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Margin surrounds the content and follows each group. Spacing separates cells and follows each
// header. Padding surrounds the thumbnail inside a cell. ScrollStep is one arrow step on either
// scroll bar.
constexpr int Margin = 6;
constexpr int Spacing = 4;
constexpr int Padding = 6;
constexpr int ScrollStep = 20;

// A file name may hold line breaks and other control characters; the
// caption shows a visible sign for each instead.
QString CaptionText(QString Text)
{
    for (QChar &c : Text) {
        // Control characters such as line feeds and tabs each become one visible sign, so a
        // caption stays on a single line.
        if (c.category() == QChar::Other_Control)
            c = QChar(0x2424);
    }
    return Text;
}

} // namespace

ContentListView::ContentListView(QWidget *Parent) : QAbstractItemView(Parent)
{
    // Extended row selection with move-only drag and drop accepted on the viewport. No built-in
    // drop indicator is drawn, and per-pixel scrolling matches the pixel offsets used in all
    // rectangle calculations.
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void ContentListView::setModel(QAbstractItemModel *Model)
{
    // fModel is null for any other model type, and most ID-based methods then return empty
    // results.
    fModel = qobject_cast<ContentListModel *>(Model);
    QAbstractItemView::setModel(Model);
    DoLayout();
}

void ContentListView::SetThumbnailSize(const QSize &Size)
{
    fThumbnailSize = Size;
    DoLayout();
}

void ContentListView::SetHiddenCategories(const QSet<int> &CategoryIDs)
{
    fHiddenCategories = CategoryIDs;
    DoLayout();
}

void ContentListView::SetDropHandlers(DropCheck Check, DropAction Drop)
{
    fDropCheck = std::move(Check);
    fDrop = std::move(Drop);
}

QList<int> ContentListView::SelectedItems() const
{
    QList<int> items;
    if (!fModel || !selectionModel())
        return items;
    // Walks items in list order, so the result follows the order on screen rather than the order
    // of selection.
    for (const int item : fModel->ItemsInListOrder()) {
        if (selectionModel()->isSelected(fModel->IndexOfItem(item)))
            items.append(item);
    }
    return items;
}

void ContentListView::SelectItems(const QList<int> &ItemIDs)
{
    if (!fModel || !selectionModel())
        return;
    QItemSelection selection;
    QModelIndex first;
    for (const int item : ItemIDs) {
        const QModelIndex index = fModel->IndexOfItem(item);
        // Unknown IDs are skipped; a list of nothing but unknown IDs just clears the selection.
        if (!index.isValid())
            continue;
        selection.select(index, index);
        if (!first.isValid())
            first = index;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first.isValid())
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

QRect ContentListView::CategoryHeaderRect(int CategoryID) const
{
    if (!fModel)
        return {};
    return visualRect(fModel->IndexOfCategory(CategoryID));
}

QSize ContentListView::CellSize() const
{
    const int line = fontMetrics().height();
    // The width is at least 64 plus padding, so captions have room even with tiny thumbnails. The
    // height is the thumbnail, padding on both sides, one text line and 4 spare pixels. For
    // example, 96x96 thumbnails with a 16-pixel line give a 108x128 cell.
    return QSize(std::max(fThumbnailSize.width(), 64) + 2 * Padding, fThumbnailSize.height() + 2 * Padding + line + 4);
}

int ContentListView::HeaderHeight() const
{
    return fontMetrics().height() + 8;
}

QModelIndex ContentListView::ItemIndex(int Group, int Row) const
{
    return model() ? model()->index(Row, 0, model()->index(Group, 0)) : QModelIndex();
}

void ContentListView::DoLayout()
{
    fLayout.clear();
    fContentHeight = 0;
    fContentWidth = 0;
    if (!model()) {
        updateGeometries();
        return;
    }
    const QSize cell = CellSize();
    const int width = viewport()->width();
    // n cells need n*cell + (n-1)*spacing plus both margins. For example, width 500 with cell 108
    // gives (500-12+4)/112 = 4. The result is never below 1, so a narrow view still lays out one
    // column.
    const int columns = std::max(1, (width - 2 * Margin + Spacing) / (cell.width() + Spacing));
    int y = Margin;
    const int groups = model()->rowCount();
    for (int group = 0; group < groups; ++group) {
        GroupLayout layout;
        layout.Category = model()->index(group, 0);
        const int count = model()->rowCount(layout.Category);
        // A hidden group gets a null rect for every item, so row lookups stay in range. Painting,
        // hit testing and navigation skip the group by its null header.
        const bool hidden = fModel && fHiddenCategories.contains(fModel->CategoryId(layout.Category));
        if (hidden) {
            for (int row = 0; row < count; ++row)
                layout.Items.append(QRect());
            fLayout.append(layout);
            continue;
        }
        // The header spans the view width minus the margins, but is never narrower than one cell.
        layout.Header = QRect(Margin, y, std::max(cell.width(), width - 2 * Margin), HeaderHeight());
        y += layout.Header.height() + Spacing;
        for (int row = 0; row < count; ++row) {
            const int column = row % columns;
            const int line = row / columns;
            layout.Items.append(QRect(QPoint(Margin + column * (cell.width() + Spacing),
                                             y + line * (cell.height() + Spacing)),
                                      cell));
        }
        // The line count is rounded up. An empty category still advances y by its margin after the
        // header.
        const int lines = (count + columns - 1) / columns;
        y += lines * (cell.height() + Spacing) + Margin;
        fLayout.append(layout);
    }
    fContentHeight = y;
    // The width of the widest line of cells, which sets the horizontal scroll range when a cell is
    // wider than the viewport.
    fContentWidth = 2 * Margin + columns * (cell.width() + Spacing) - Spacing;
    updateGeometries();
    viewport()->update();
}

void ContentListView::updateGeometries()
{
    const QSize area = viewport()->size();
    verticalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setPageStep(area.height());
    // Each range runs to the content size minus the view size and is never negative; a page step
    // is one viewport.
    verticalScrollBar()->setRange(0, std::max(0, fContentHeight - area.height()));
    horizontalScrollBar()->setSingleStep(ScrollStep);
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, fContentWidth - area.width()));
    QAbstractItemView::updateGeometries();
}

QRect ContentListView::ContentRect(const QModelIndex &Index) const
{
    if (!Index.isValid() || !fModel)
        return {};
    if (fModel->IsCategoryRow(Index)) {
        // A category row maps to its group's header, which is null for a hidden group.
        return Index.row() < fLayout.size() ? fLayout[Index.row()].Header : QRect();
    }
    const int group = Index.parent().row();
    if (group < 0 || group >= fLayout.size() || Index.row() >= fLayout[group].Items.size())
        return {};
    return fLayout[group].Items[Index.row()];
}

QRect ContentListView::visualRect(const QModelIndex &Index) const
{
    const QRect rect = ContentRect(Index);
    // A null rect is returned as a plain null rect, marking indexes that have no place on screen.
    return rect.isNull() ? QRect() : rect.translated(-horizontalOffset(), -verticalOffset());
}

void ContentListView::scrollTo(const QModelIndex &Index, ScrollHint Hint)
{
    const QRect rect = visualRect(Index);
    // Hidden or unknown indexes are not scrolled to, and only the vertical bar is adjusted.
    if (rect.isEmpty())
        return;
    const QRect area = viewport()->rect();
    QScrollBar *bar = verticalScrollBar();
    if (Hint == PositionAtTop || (Hint == EnsureVisible && rect.top() < area.top()))
        bar->setValue(bar->value() + rect.top() - Margin);
    else if (Hint == PositionAtBottom || (Hint == EnsureVisible && rect.bottom() > area.bottom()))
        bar->setValue(bar->value() + rect.bottom() - area.bottom() + Margin);
    else if (Hint == PositionAtCenter)
        bar->setValue(bar->value() + rect.center().y() - area.center().y());
}

QModelIndex ContentListView::indexAt(const QPoint &Point) const
{
    // Converts the viewport point to content coordinates before matching it against the stored
    // rects.
    const QPoint point = Point + QPoint(horizontalOffset(), verticalOffset());
    for (int group = 0; group < fLayout.size(); ++group) {
        const GroupLayout &layout = fLayout[group];
        // Hidden groups have null headers and take no hits.
        if (layout.Header.isNull())
            continue;
        if (layout.Header.contains(point))
            return layout.Category;
        for (int row = 0; row < layout.Items.size(); ++row) {
            if (layout.Items[row].contains(point))
                return ItemIndex(group, row);
        }
    }
    return {};
}

QList<QModelIndex> ContentListView::VisibleItems() const
{
    QList<QModelIndex> items;
    for (int group = 0; group < fLayout.size(); ++group) {
        if (fLayout[group].Header.isNull())
            continue;
        // Items of shown groups, group by group, in model row order. Home, End, Next and Previous
        // step through this order.
        for (int row = 0; row < fLayout[group].Items.size(); ++row)
            items.append(ItemIndex(group, row));
    }
    return items;
}

QModelIndex ContentListView::NearestItem(const QModelIndex &From, int DirectionX, int DirectionY) const
{
    const QPoint from = ContentRect(From).center();
    // step is half a cell height. Vertical candidates must lie at least this far in the given
    // direction, and horizontal ones within this distance of the same line.
    const int step = CellSize().height() / 2;
    QModelIndex best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QModelIndex &candidate : VisibleItems()) {
        const QPoint to = ContentRect(candidate).center();
        const int dx = to.x() - from.x();
        const int dy = to.y() - from.y();
        if (DirectionY != 0 && dy * DirectionY < step)
            continue;
        if (DirectionX != 0 && (dx * DirectionX <= 0 || std::abs(dy) > step))
            continue;
        // Rows first, then the column closest to where the cursor was.
        const qint64 distance = qint64(std::abs(dy)) * 100000 + std::abs(dx);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

QModelIndex ContentListView::moveCursor(CursorAction Action, Qt::KeyboardModifiers)
{
    const QList<QModelIndex> items = VisibleItems();
    if (items.isEmpty())
        return {};
    const QModelIndex current = currentIndex();
    const qsizetype at = items.indexOf(current);
    // With no current item among the visible ones, any move lands on the first item.
    if (at < 0)
        return items.first();
    switch (Action) {
    case MoveNext:
    case MoveRight:
        // items.value returns current past the end, so Next on the last item stays put.
        return items.value(at + 1, current);
    case MovePrevious:
    case MoveLeft:
        return at > 0 ? items[at - 1] : current;
    case MoveDown: {
        const QModelIndex below = NearestItem(current, 0, 1);
        return below.isValid() ? below : current;
    }
    case MoveUp: {
        const QModelIndex above = NearestItem(current, 0, -1);
        return above.isValid() ? above : current;
    }
    case MoveHome:
        return items.first();
    case MoveEnd:
        return items.last();
    case MovePageDown:
    case MovePageUp: {
        const int direction = Action == MovePageDown ? 1 : -1;
        // A page move aims one viewport height away from the current item's centre and takes the
        // visible item nearest that point, weighted like NearestItem. The current item itself is
        // among the candidates.
        const QPoint target = ContentRect(current).center() + QPoint(0, direction * viewport()->height());
        QModelIndex best = current;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (const QModelIndex &candidate : items) {
            const QPoint centre = ContentRect(candidate).center();
            const qint64 distance = qint64(std::abs(centre.y() - target.y())) * 100000 + std::abs(centre.x() - target.x());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = candidate;
            }
        }
        return best;
    }
    }
    return current;
}

int ContentListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ContentListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool ContentListView::isIndexHidden(const QModelIndex &Index) const
{
    // Category rows and items of hidden groups both count as hidden, so the base view treats only
    // items of shown groups as visible rows.
    return ContentRect(Index).isNull() || (fModel && fModel->IsCategoryRow(Index));
}

void ContentListView::setSelection(const QRect &Rect, QItemSelectionModel::SelectionFlags Flags)
{
    if (!selectionModel())
        return;
    // Rect arrives in viewport coordinates. It is shifted into content coordinates, and every
    // visible cell it touches is selected with the given flags.
    const QRect area = Rect.normalized().translated(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    for (const QModelIndex &item : VisibleItems()) {
        if (ContentRect(item).intersects(area))
            selection.select(item, item);
    }
    selectionModel()->select(selection, Flags);
}

QRegion ContentListView::visualRegionForSelection(const QItemSelection &Selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : Selection) {
        // Each selection range covers rows under one parent; a hidden item adds an empty rect.
        for (int row = range.top(); row <= range.bottom(); ++row)
            region += visualRect(model()->index(row, 0, range.parent()));
    }
    return region;
}

void ContentListView::dataChanged(const QModelIndex &TopLeft, const QModelIndex &BottomRight, const QList<int> &Roles)
{
    QAbstractItemView::dataChanged(TopLeft, BottomRight, Roles);
    // A single changed index repaints just its cell; a range repaints the whole viewport.
    if (TopLeft == BottomRight)
        viewport()->update(visualRect(TopLeft));
    else
        viewport()->update();
}

void ContentListView::reset()
{
    QAbstractItemView::reset();
    DoLayout();
}

void ContentListView::resizeEvent(QResizeEvent *Event)
{
    QAbstractItemView::resizeEvent(Event);
    DoLayout();
}

void ContentListView::PaintHeader(QPainter &Painter, const QModelIndex &Category, const QRect &Rect) const
{
    Painter.save();
    QFont font = Painter.font();
    font.setBold(true);
    Painter.setFont(font);
    const QString header = CaptionText(Category.data(Qt::DisplayRole).toString());
    const QFontMetrics metrics(font);
    // Elides the text 20 pixels short of the header width, leaving room for the rule drawn after
    // it.
    const QString text = metrics.elidedText(header, Qt::ElideRight, Rect.width() - 20);
    Painter.setPen(palette().color(QPalette::Link));
    const QRect textRect = Rect.adjusted(4, 0, 0, 0);
    Painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    // The rule starts 8 pixels after the drawn text and runs at mid height to the header's right
    // edge.
    const int lineX = textRect.left() + metrics.horizontalAdvance(text) + 8;
    Painter.setPen(palette().color(QPalette::Mid));
    Painter.drawLine(lineX, Rect.center().y(), Rect.right(), Rect.center().y());
    Painter.restore();
}

void ContentListView::PaintItem(QPainter &Painter, const QModelIndex &Index, const QRect &Rect) const
{
    const bool selected = selectionModel() && selectionModel()->isSelected(Index);
    if (selected) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(hasFocus() ? 110 : 70);
        Painter.setPen(palette().color(QPalette::Highlight));
        Painter.setBrush(fill);
        // The half-pixel inset keeps the one-pixel outline inside the cell.
        Painter.drawRoundedRect(QRectF(Rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        Painter.setBrush(Qt::NoBrush);
    }
    const QPixmap thumbnail = Index.data(Qt::DecorationRole).value<QPixmap>();
    if (!thumbnail.isNull()) {
        const QSize size = thumbnail.deviceIndependentSize().toSize();
        // The thumbnail is centred horizontally at its device-independent size, so a high-DPI
        // pixmap is not measured in device pixels.
        const QPoint at(Rect.left() + (Rect.width() - size.width()) / 2, Rect.top() + Padding);
        Painter.drawPixmap(at, thumbnail);
    }
    // The caption sits below a thumbnail area of the set size, whatever the real height of this
    // item's image.
    const QRect caption(Rect.left() + 2, Rect.top() + Padding + fThumbnailSize.height() + 2, Rect.width() - 4,
                        fontMetrics().height());
    const QString text = fontMetrics().elidedText(CaptionText(Index.data(Qt::DisplayRole).toString()),
                                                   Qt::ElideMiddle, caption.width());
    Painter.setPen(palette().color(QPalette::Text));
    Painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text);
    if (Index == currentIndex() && hasFocus()) {
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        Painter.setPen(pen);
        Painter.drawRect(Rect.adjusted(1, 1, -2, -2));
    }
}

void ContentListView::paintEvent(QPaintEvent *Event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint offset(horizontalOffset(), verticalOffset());
    // The damaged area is moved into content coordinates to test it against the stored rects; each
    // hit is moved back by the offset for painting.
    const QRect area = Event->rect().translated(offset);
    for (int group = 0; group < fLayout.size(); ++group) {
        const GroupLayout &layout = fLayout[group];
        if (layout.Header.isNull())
            continue;
        if (layout.Header.intersects(area))
            PaintHeader(painter, layout.Category, layout.Header.translated(-offset));
        for (int row = 0; row < layout.Items.size(); ++row) {
            if (layout.Items[row].intersects(area))
                PaintItem(painter, ItemIndex(group, row), layout.Items[row].translated(-offset));
        }
    }
    // The rubber band is stored in content coordinates, like the cells.
    if (!fRubberBand.isNull()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(50);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        painter.drawRect(fRubberBand.translated(-offset));
    }
}

void ContentListView::mousePressEvent(QMouseEvent *Event)
{
    // The middle button is passed out as a signal and not to the base view, so it neither selects
    // nor moves the current item.
    if (Event->button() == Qt::MiddleButton) {
        Q_EMIT MiddleButtonPressed(Event->position().toPoint());
        return;
    }
    // The press point is kept in content coordinates, so the rubber band stays anchored if the
    // view scrolls during the drag.
    fPressPosition = Event->position().toPoint() + QPoint(horizontalOffset(), verticalOffset());
    QAbstractItemView::mousePressEvent(Event);
}

void ContentListView::mouseMoveEvent(QMouseEvent *Event)
{
    QAbstractItemView::mouseMoveEvent(Event);
    // The band is drawn only while the base view is drag-selecting with the left button held;
    // setSelection does the actual selecting.
    if (state() == DragSelectingState && (Event->buttons() & Qt::LeftButton)) {
        fRubberBand = QRect(fPressPosition, Event->position().toPoint() + QPoint(horizontalOffset(), verticalOffset()))
                          .normalized();
        viewport()->update();
    }
}

void ContentListView::mouseReleaseEvent(QMouseEvent *Event)
{
    QAbstractItemView::mouseReleaseEvent(Event);
    if (!fRubberBand.isNull()) {
        fRubberBand = QRect();
        viewport()->update();
    }
}

void ContentListView::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Only left double-clicks reach the base view and DoubleClicked.
    if (Event->button() != Qt::LeftButton)
        return;
    QAbstractItemView::mouseDoubleClickEvent(Event);
    Q_EMIT DoubleClicked();
}

void ContentListView::startDrag(Qt::DropActions)
{
    QModelIndexList items;
    // Takes the selection in list order, so the payload lists items in the order shown.
    for (const int item : SelectedItems())
        items.append(fModel->IndexOfItem(item));
    if (items.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(fModel->mimeData(items));
    const QPixmap thumbnail = items.first().data(Qt::DecorationRole).value<QPixmap>();
    if (!thumbnail.isNull()) {
        // The drag image is the first item's thumbnail, scaled down to at most 96 pixels wide and
        // held at its centre.
        const QPixmap small = thumbnail.scaledToWidth(std::min(thumbnail.width(), 96), Qt::SmoothTransformation);
        drag->setPixmap(small);
        drag->setHotSpot(QPoint(small.width() / 2, small.height() / 2));
    }
    drag->exec(Qt::MoveAction);
    // DragEnded is emitted once exec returns, whether the drop was accepted, refused or cancelled.
    Q_EMIT DragEnded();
}

bool ContentListView::CanDrop(const QDropEvent *Event) const
{
    // Without a check handler, every drop is refused.
    return fDropCheck && fDropCheck(Event->mimeData(), Event->position().toPoint());
}

void ContentListView::dragEnterEvent(QDragEnterEvent *Event)
{
    // Enter accepts only drags whose items came from this same model; whether a given position
    // takes the drop is decided in dragMoveEvent.
    if (fModel && !fModel->DraggedItems(Event->mimeData()).isEmpty()) {
        Event->setDropAction(Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void ContentListView::dragMoveEvent(QDragMoveEvent *Event)
{
    if (CanDrop(Event)) {
        Event->setDropAction(Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void ContentListView::dragLeaveEvent(QDragLeaveEvent *Event)
{
    Event->accept();
}

void ContentListView::dropEvent(QDropEvent *Event)
{
    if (!CanDrop(Event)) {
        Event->ignore();
        return;
    }
    // The drop is accepted before the handler runs; the handler gets the payload and the point in
    // viewport coordinates.
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
    if (fDrop)
        fDrop(Event->mimeData(), Event->position().toPoint());
}
