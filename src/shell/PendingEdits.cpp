/*
 * Tracks whether the boxes of a form hold edits that are not yet stored, and stops a list's
 * selection from moving away from such edits. EditSnapshot reads one QVariant from each box, in
 * box order. differs compares fresh reads against those values, and restore writes them back.
 * PendingEdits pairs a snapshot with a record name and the page's Update callback, and settle asks
 * the user what to do through MessageBox. SelectionGuard replaces a ListerView's selection model.
 * Before the selected row changes, it works out which row would end up selected and settles every
 * PendingEdits in turn. m_asking and m_refusedRow stop the question from being asked again while
 * one change is in progress.
 */
#include "PendingEdits.h"

#include "ListerView.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelection>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The entry chosen in a list box, -1 for none.
int chosenEntry(const QListWidget *list)
{
    // A current item that is not selected counts as no entry, as happens after clearSelection
    // leaves the current row in place.
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

// QDateEdit derives from QDateTimeEdit, so date pickers are read here as date-times.
// QAbstractButton covers check boxes and any other checkable button.
QVariant valueOf(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->toPlainText();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *picker = qobject_cast<const QDateTimeEdit *>(box))
        return picker->dateTime();
    if (const auto *spin = qobject_cast<const QSpinBox *>(box))
        return spin->value();
    if (const auto *check = qobject_cast<const QAbstractButton *>(box))
        return check->isChecked();
    if (const auto *list = qobject_cast<const QListWidget *>(box))
        return chosenEntry(list);
    // In builds without asserts, an unknown box reads as an invalid QVariant.
    Q_ASSERT_X(false, "EditSnapshot", "a kind of box it cannot read");
    return {};
}

// Follows the same kinds of box as valueOf, so that a value read by valueOf can be written back
// here.
void setValue(QWidget *box, const QVariant &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->setText(value.toString());
        // Moves the cursor to the start so that a long text shows its beginning.
        edit->setCursorPosition(0);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        memo->setPlainText(value.toString());
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        // An editable combo accepts any text. A fixed combo selects only an exact match, and a
        // text it does not hold gives findText -1, which leaves the combo with no current item.
        if (combo->isEditable())
            combo->setCurrentText(value.toString());
        else
            combo->setCurrentIndex(combo->findText(value.toString(), Qt::MatchExactly));
    } else if (auto *picker = qobject_cast<QDateTimeEdit *>(box)) {
        picker->setDateTime(value.toDateTime());
    } else if (auto *spin = qobject_cast<QSpinBox *>(box)) {
        spin->setValue(value.toInt());
    } else if (auto *check = qobject_cast<QAbstractButton *>(box)) {
        check->setChecked(value.toBool());
    } else if (auto *list = qobject_cast<QListWidget *>(box)) {
        // Choosing an entry by hand fills other boxes; putting the entry
        // back must not.
        const QSignalBlocker blocker(list);
        // -1 stands for no chosen entry.
        const int entry = value.toInt();
        list->setCurrentRow(entry);
        // Clears the selection as well, so that chosenEntry reads -1 again.
        if (entry < 0)
            list->clearSelection();
    }
}

// Only a stored record is offered Update, because a new record has no stored row to update.
MessageButton askAboutChanges(QWidget *parent, const QString &recordName, bool storedRecord)
{
    if (storedRecord) {
        return MessageBox::show(
            parent,
            u"The "_s + recordName + u" shown has changes that are not updated yet.\n\nUpdate the "_s + recordName
                + u" with them, discard them, or stay to go on editing?"_s,
            MessageKind::Confirmation, MessageButton::Update | MessageButton::Discard | MessageButton::Stay);
    }
    return MessageBox::show(parent,
                            u"The details typed for a new "_s + recordName
                                + u" are not added yet.\n\nDiscard them, or stay to go on editing?"_s,
                            MessageKind::Confirmation, MessageButton::Discard | MessageButton::Stay);
}

} // namespace

// ---- EditSnapshot ----

EditSnapshot::EditSnapshot(QList<QWidget *> boxes)
    : m_boxes(std::move(boxes))
{
    // The first snapshot is taken at once, so a new object reports no change until a box is
    // edited.
    take();
}

void EditSnapshot::take()
{
    // Refilled in the order of m_boxes, so value i always belongs to box i.
    m_values.clear();
    for (const QWidget *box : std::as_const(m_boxes))
        m_values.append(valueOf(box));
}

void EditSnapshot::take(QWidget *box)
{
    // A box that is not in the list is ignored.
    const qsizetype index = m_boxes.indexOf(box);
    if (index >= 0)
        m_values[index] = valueOf(box);
}

// Reads every box afresh on each call and stops at the first difference. A value typed and then
// typed back therefore counts as no change.
bool EditSnapshot::differs() const
{
    for (qsizetype index = 0; index < m_boxes.size(); ++index) {
        if (valueOf(m_boxes.at(index)) != m_values.at(index))
            return true;
    }
    return false;
}

void EditSnapshot::restore() const
{
    // Among the boxes, only list boxes have their signals blocked while being written, so the
    // other boxes emit their usual change signals.
    for (qsizetype index = 0; index < m_boxes.size(); ++index)
        setValue(m_boxes.at(index), m_values.at(index));
}

// ---- PendingEdits ----

PendingEdits::PendingEdits(QString recordName, QList<QWidget *> boxes, std::function<void()> update)
    : m_recordName(std::move(recordName))
    , m_snapshot(std::move(boxes))
    , m_update(std::move(update))
{
}

void PendingEdits::take(bool storedRecord)
{
    m_snapshot.take();
    // Remembered so that settle knows whether Update can be offered.
    m_storedRecord = storedRecord;
}

void PendingEdits::take(QWidget *box)
{
    m_snapshot.take(box);
}

bool PendingEdits::settle(QWidget *parent)
{
    // With nothing pending, the user is not asked at all.
    if (!pending())
        return true;
    switch (askAboutChanges(parent, m_recordName, m_storedRecord)) {
    case MessageButton::Update:
        // Update is not offered for a new record; if it comes back anyway, it counts as not
        // settled.
        if (!m_storedRecord)
            return false;
        m_update();
        // The update succeeded only if it took the snapshot again, which leaves nothing pending.
        return !pending();
    case MessageButton::Discard:
        // The boxes show the snapshot's values again, so nothing is pending afterwards.
        m_snapshot.restore();
        return true;
    // Stay, or closing the message box, keeps the edits in place and refuses the move.
    default:
        return false;
    }
}

// ---- SelectionGuard ----

SelectionGuard::SelectionGuard(ListerView *list, int keyColumn, QList<PendingEdits *> edits)
    : QItemSelectionModel(list->model(), list)
    , m_list(list)
    , m_keyColumn(keyColumn)
    , m_edits(std::move(edits))
{
    // Constructing the guard with the list as parent makes the list its owner. The old model is
    // deleted only when the list owned it, because a model owned elsewhere is not this code's to
    // delete.
    QItemSelectionModel *replaced = list->selectionModel();
    list->setSelectionModel(this);
    if (replaced && replaced->parent() == list)
        delete replaced;
}

int SelectionGuard::selectedRow() const
{
    const QModelIndex current = currentIndex();
    // The current index wins when it is selected. Otherwise the first selected index is used, and
    // -1 means nothing is selected.
    if (current.isValid() && isSelected(current))
        return current.row();
    const QModelIndexList rows = selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The selected row once a change of `row` by `command` is done; the list
// selects single rows.
int SelectionGuard::rowAfter(int row, QItemSelectionModel::SelectionFlags command) const
{
    // For example, with row 3 selected: Select on row 5 gives 5, Deselect on row 3 gives -1,
    // Toggle on row 3 gives -1 and Toggle on row 5 gives 5. An invalid row gives -1 under Clear,
    // or else the selection unchanged.
    int after = command.testFlag(Clear) ? -1 : selectedRow();
    if (row < 0)
        return after;
    if (command.testFlag(Select))
        return row;
    if (command.testFlag(Deselect))
        return row == after ? -1 : after;
    if (command.testFlag(Toggle))
        return row == after ? -1 : row;
    return after;
}

QString SelectionGuard::keyOf(int row) const
{
    // A row outside the model gives an empty key.
    return row >= 0 && row < model()->rowCount() ? m_list->text(row, m_keyColumn) : QString();
}

void SelectionGuard::setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    // NoUpdate moves only the current index, so the selected row stays as it is.
    const int after = command == NoUpdate ? selectedRow() : rowAfter(index.isValid() ? index.row() : -1, command);
    // When the selected row does not change, nothing is asked.
    if (after == selectedRow()) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    // The key is read before settling, because an update may refill the list and shift its row
    // numbers.
    const QString key = keyOf(after);
    if (!settleBefore(after))
        return;
    // If the row at index now holds a different key, the list was refilled, so the chosen record
    // is found again by its key.
    if (after >= 0 && keyOf(index.row()) != key) {
        selectAgain(key);
        return;
    }
    QItemSelectionModel::setCurrentIndex(index, command);
}

void SelectionGuard::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    // The list selects single rows, so only the top row of the first range counts.
    const int row = selection.isEmpty() || !selection.first().isValid() ? -1 : selection.first().top();
    const int after = rowAfter(row, command);
    if (after == selectedRow()) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    const QString key = keyOf(after);
    if (!settleBefore(after))
        return;
    // Selection ranges hold persistent indexes, so after an update refills the model this row can
    // have moved or become -1.
    const int rowNow = selection.isEmpty() || !selection.first().isValid() ? -1 : selection.first().top();
    if (after >= 0 && keyOf(rowNow) != key) {
        selectAgain(key);
        return;
    }
    QItemSelectionModel::select(selection, command);
}

bool SelectionGuard::settleBefore(int row)
{
    // An update changes the selection itself (it shows the stored row anew).
    if (m_asking)
        return true;
    // The rest of the same click or key press is refused without a second question.
    if (m_refusedRow == row)
        return false;
    if (std::none_of(m_edits.begin(), m_edits.end(), [](const PendingEdits *edits) { return edits->pending(); }))
        return true;
    // While asking, selection changes that the update makes itself pass through unasked.
    m_asking = true;
    // all_of stops at the first PendingEdits that is not settled, so the ones after it are not
    // asked.
    const bool settled = std::all_of(m_edits.begin(), m_edits.end(),
                                     [this](PendingEdits *edits) { return edits->settle(m_list); });
    m_asking = false;
    if (settled)
        return true;
    // The row being edited stays the current one too (a click made the
    // clicked row current before it selected it).
    const int stays = selectedRow();
    // NoUpdate moves the current index back to the edited row without touching the selection.
    if (stays >= 0)
        QItemSelectionModel::setCurrentIndex(model()->index(stays, 0), NoUpdate);
    m_refusedRow = row;
    // The refusal lasts only until control returns to the event loop.
    QTimer::singleShot(0, this, [this] { m_refusedRow.reset(); });
    return false;
}

void SelectionGuard::selectAgain(const QString &key)
{
    // If the key's row is gone after the update, the selection is cleared.
    const int row = m_list->listerModel()->findRow(m_keyColumn, key);
    if (row >= 0)
        m_list->selectRow(row);
    else
        clear();
}
