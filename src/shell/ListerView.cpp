/*
 * Wraps QTreeView as a read-only list over a ListerModel and sorts it with its own code instead of
 * Qt's. While the list is sortable, a header click goes through columnClick. ListerStateAfterClick
 * gives the new state, setColumnHeaders writes the marked captions into the model, sortRows
 * reorders the model's rows by ListerSortOrder, and then sortedByClick is emitted. The free
 * functions serve any item view: they select rows without scrolling, read column 1 as a row's
 * identifier, and attach a Delete-key hook that is found again by its object name, so repeated
 * calls reuse one hook.
 */
#include "shell/ListerView.h"

#include "shell/BusyCursor.h"
#include "shell/ProgramFonts.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {


// The selection keeps the colours of a focused list when the list loses the focus.
void keepSelectionVisibleWithoutFocus(QWidget *view)
{
    // Copies the active highlight colours into the inactive group; the edited copy takes effect
    // only once it is set back on the view.
    QPalette palette = view->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}

void selectRowWithoutScrolling(QAbstractItemView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    // A negative row, a row past the end or a view without a selection model selects nothing.
    if (!index.isValid() || !view->selectionModel())
        return;
    // A new current index scrolls to itself while auto-scrolling is on.
    const bool autoScrolling = view->hasAutoScroll();
    view->setAutoScroll(false);
    // ClearAndSelect with Rows leaves this whole row as the only selection and makes it current.
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setAutoScroll(autoScrolling);
}

int selectedRowOf(const QAbstractItemView *view)
{
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return -1;
    // The current index counts only while it is selected; otherwise the first selected index gives
    // the row, and an empty selection gives -1.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current))
        return current.row();
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

// Turns the Delete key of one view into its delete command.
class DeleteKeyHook : public QObject {
public:
    // The hook is a child of the view, so it is destroyed with the view; SetListerDeleteCommand
    // finds it again by its object name.
    DeleteKeyHook(QObject *view, std::function<void()> command)
        : QObject(view)
        , m_command(std::move(command))
    {
        setObjectName(hookName());
        view->installEventFilter(this);
    }

    static QString hookName() { return QStringLiteral("ListerDeleteKeyHook"); }

    void setCommand(std::function<void()> command) { m_command = std::move(command); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Only key presses and shortcut overrides are handled, and only while a command is set;
        // every other event passes on unchanged.
        if (!m_command || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
            return QObject::eventFilter(watched, event);
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Delete)
            return QObject::eventFilter(watched, event);
        // Accepting the ShortcutOverride makes Qt deliver Delete to the view as a key press
        // instead of firing a window shortcut; the command then runs on that KeyPress, once per
        // press.
        event->accept();
        if (type == QEvent::KeyPress) {
            // A copy: the command may replace the hook's command while it runs.
            const std::function<void()> command = m_command;
            command();
        }
        // Returning true consumes the event in both cases, so the view's own Delete handling never
        // sees it.
        return true;
    }

private:
    std::function<void()> m_command;
};

// Rows tall enough for the accents of capitals (Á, É, Ő), which reach
// above the font's ascent and would be cut off at the top of a row that is
// only as tall as the font.
class ListerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style's hint stays when it is taller; with a font height of 15 and accents 2 pixels
        // above the ascent, the row is at least 15 + 2 * 2 + 1 = 20 pixels.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        const QRect accentedCapitals = metrics.boundingRect(QStringLiteral("\u00C1\u00C9\u0150\u00DA"));
        // boundingRect's top is negative above the baseline, so this is how far the accents rise
        // past the ascent: a top of -14 with an ascent of 12 gives 2. A font whose accents fit
        // gives a negative value, which is clamped to 0 below.
        const int aboveAscent = -accentedCapitals.top() - metrics.ascent();
        // The text is centred in the row: the room above it is half the rest.
        size.setHeight(std::max(size.height(), metrics.height() + 2 * std::max(aboveAscent, 0) + 1));
        return size;
    }
};

} // namespace

// Qt's own sorting stays off. Header clicks reach columnClick only through the lambda below and
// only while m_sortable is set; setSortable also makes the sections clickable.
ListerView::ListerView(const QString &objectName, QWidget *parent)
    : QTreeView(parent)
    , m_model(new ListerModel(this))
{
    setObjectName(objectName);
    setModel(m_model);
    setItemDelegate(new ListerRowDelegate(this));
    setFont(ListerFont());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionsMovable(false);
    keepSelectionVisibleWithoutFocus(this);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_sortable)
            columnClick(column);
    });
}

// Kinds are kept by logical column in the given order. The model's column count follows the list,
// and a width of 0 or less leaves that section at its current size.
void ListerView::setColumns(const QList<ListerColumn> &columns)
{
    QStringList captions;
    m_kinds.clear();
    for (const ListerColumn &column : columns) {
        captions.append(column.caption);
        m_kinds.append(column.kind);
    }
    m_model->setColumnCount(static_cast<int>(columns.size()));
    for (int column = 0; column < columns.size(); ++column) {
        m_model->setColumnAlignment(column, columns.at(column).alignment);
        if (columns.at(column).width > 0)
            header()->resizeSection(column, columns.at(column).width);
    }
    setColumnCaptions(captions);
}

void ListerView::setColumnCaptions(const QStringList &captions)
{
    m_captions = captions;
    // The model grows to hold every caption but never shrinks here.
    if (m_model->columnCount() < captions.size())
        m_model->setColumnCount(static_cast<int>(captions.size()));
    setColumnHeaders();
}

ListerColumnKind ListerView::columnKind(int column) const
{
    // A column beyond the kinds given to setColumns sorts as Text.
    return m_kinds.value(column, ListerColumnKind::Text);
}

void ListerView::setSortable(bool sortable)
{
    m_sortable = sortable;
    header()->setSectionsClickable(sortable);
    setColumnHeaders();
}

void ListerView::setSortState(const ListerSortState &state)
{
    m_sortState = state;
    setColumnHeaders();
}

void ListerView::setColumnHeaders()
{
    // A list that is not sortable shows the plain captions without a marker, whatever its sort
    // state.
    m_model->setHeaderCaptions(m_sortable ? ListerHeaderCaptions(m_captions, m_sortState)
                                          : m_captions);
}

void ListerView::columnClick(int column)
{
    // The marker shows the new state before the rows are sorted by it, and listeners get the
    // signal only once the rows are in place.
    m_sortState = ListerStateAfterClick(m_sortState, column);
    setColumnHeaders();
    sortRows();
    Q_EMIT sortedByClick(m_sortState);
}

void ListerView::sortRows()
{
    const int column = m_sortState.columnToSort;
    // A sort column outside the model, such as -1, does nothing. So does a list of zero or one
    // rows, which is already in order.
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() < 2)
        return;
    const BusyCursor busy;
    // ListerSortOrder gives, for each new position, the old row index, judged by the texts of the
    // sort column alone.
    m_model->reorderRows(ListerSortOrder(m_model->columnTexts(column), columnKind(column),
                                         m_sortState.sortAscending));
}

int ListerView::selectedRow() const
{
    return selectedRowOf(this);
}

void ListerView::selectRow(int row)
{
    selectRowWithoutScrolling(this, row);
}

void ListerView::setDeleteCommand(std::function<void()> command)
{
    // Delegates to the free function, so a ListerView and a plain item view share the same
    // single-hook handling.
    SetListerDeleteCommand(this, std::move(command));
}

QFont ListerFont()
{
    return ProgramFont();
}

void SetListerColumnOrder(QTreeView *view)
{
    QHeaderView *header = view->header();
    if (header->count() < 2)
        return;
    // Two moves put logical 1 at visual position 0 and then logical 0 at position 1, whatever the
    // starting order. For example, visual order 2,0,1 becomes 1,2,0 after the first move and 1,0,2
    // after the second.
    header->moveSection(header->visualIndex(1), 0);
    header->moveSection(header->visualIndex(0), 1);
}

QFont SetListerHeaderFont(QTreeView *view, const QString & /*fontName*/, int /*fontSize*/)
{
    QHeaderView *header = view->header();
    // Starts from the header's current font, so only the weight changes; the viewport update
    // repaints the captions in the new font.
    QFont font = header->font();
    font.setWeight(QFont::Bold);
    header->setFont(font);
    header->viewport()->update();
    return font;
}

bool ReSelectListerRow(QAbstractItemView *view, const QString &identifier)
{
    const QAbstractItemModel *model = view->model();
    if (identifier.isEmpty() || !model)
        return false;
    int row = -1;
    // A ListerModel searches column 1 itself; any other model is scanned row by row through
    // display texts until the first exact match.
    if (const auto *lister = qobject_cast<const ListerModel *>(model)) {
        row = lister->findRow(1, identifier);
    } else {
        for (int candidate = 0; candidate < model->rowCount() && row < 0; ++candidate) {
            if (cellText(model, candidate, 1) == identifier)
                row = candidate;
        }
    }
    if (row < 0)
        return false;
    selectRowWithoutScrolling(view, row);
    return true;
}

bool CopyListerValueToClipboard(const QAbstractItemView *view)
{
    // Uses the same row choice as selectedRow, so the current row wins when it is selected.
    const int row = selectedRowOf(view);
    if (row < 0)
        return false;
    const QString value = cellText(view->model(), row, 1);
    if (value.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(value);
    return true;
}

void SetListerDeleteCommand(QAbstractItemView *view, std::function<void()> command)
{
    // Only a direct child with the hook's name counts; the cast yields null for any other object
    // of that name, and then a new hook is made.
    auto *hook = dynamic_cast<DeleteKeyHook *>(
        view->findChild<QObject *>(DeleteKeyHook::hookName(), Qt::FindDirectChildrenOnly));
    // An existing hook takes the new command even when it is empty, and an empty command makes its
    // filter let every event through. With no hook, an empty command creates nothing.
    if (hook)
        hook->setCommand(std::move(command));
    else if (command)
        new DeleteKeyHook(view, std::move(command));
}

void ListerView::setPlaceholderText(const QString &text)
{
    // An unchanged text returns before the description is set and the viewport repainted.
    if (text == m_placeholderText)
        return;
    m_placeholderText = text;
    // Screen readers read the list's description where sighted users read
    // the text in the list.
    setAccessibleDescription(text);
    viewport()->update();
}

void ListerView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // The placeholder is drawn over what the tree painted, and only while the model has no rows,
    // so any row hides it.
    if (!m_placeholderText.isEmpty() && m_model->rowCount() == 0)
        drawPlaceholder();
}

void ListerView::drawPlaceholder()
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // A margin of one line height on each side keeps the wrapped text off the edges.
    const int margin = fontMetrics().height();
    const QRect area = viewport()->rect().adjusted(margin, margin, -margin, -margin);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_placeholderText);
}
