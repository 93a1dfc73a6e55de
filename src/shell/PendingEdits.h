#pragma once

#include <QItemSelectionModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class ListerView;
class QWidget;

// What a set of boxes showed when their record was loaded (or the boxes were
// cleared), to tell whether the user changed them since. Typing a value and
// typing it back is no change. Boxes: line edits, memos, combo boxes, spin
// boxes, date pickers, check boxes and list boxes (their chosen entry).
class EditSnapshot {
public:
    explicit EditSnapshot(QList<QWidget *> boxes);

    // Remembers what every box shows now.
    void take();
    // Remembers what this one box shows now; the others keep theirs.
    void take(QWidget *box);
    bool differs() const;
    // Puts the remembered values back into the boxes.
    void restore() const;

private:
    QList<QWidget *> m_boxes;
    QList<QVariant> m_values;
};

// The boxes of one kind of record on a page ("customer", "order line") with
// the page's own Update: whether they hold changes that were not stored, and
// the question what to do with them.
class PendingEdits {
public:
    // `update` runs the page's Update; it succeeded when it took the
    // snapshot anew (the boxes then hold no pending change).
    PendingEdits(QString recordName, QList<QWidget *> boxes, std::function<void()> update);

    // The boxes now show a record as it is stored (`storedRecord`), or an
    // empty form, criteria or a new record not yet added.
    void take(bool storedRecord);
    // One box was set by the program (not by the user): its value is no edit.
    void take(QWidget *box);
    bool pending() const { return m_snapshot.differs(); }

    // With pending changes, asks whether to update, discard or stay (for a
    // new record, whether to discard or stay). Returns true when the caller
    // may go on: nothing was pending, the update succeeded, or the changes
    // were discarded (the boxes then show the record as loaded again).
    bool settle(QWidget *parent);

private:
    QString m_recordName;
    EditSnapshot m_snapshot;
    std::function<void()> m_update;
    bool m_storedRecord = false;
};

// Keeps a list's selection from carrying away pending edits: the list's
// selection model, which asks before the selected row changes (a click, the
// arrow keys, any selection change). After Update or Discard the user's
// choice of row goes on (found again by its key column when the update
// listed the rows anew); after Stay, or an update that failed, the row being
// edited stays selected and the boxes keep what was typed.
class SelectionGuard : public QItemSelectionModel {
    Q_OBJECT
public:
    // Installs itself as the list's selection model, owned by the list.
    // `edits`: what a change of the selected row would lose, asked in this
    // order.
    SelectionGuard(ListerView *list, int keyColumn, QList<PendingEdits *> edits);

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;

private:
    int selectedRow() const;
    int rowAfter(int row, QItemSelectionModel::SelectionFlags command) const;
    QString keyOf(int row) const;
    // Settles the pending edits before the selected row becomes `row`;
    // false when the change is refused.
    bool settleBefore(int row);
    // The user's choice, after an update listed the rows anew.
    void selectAgain(const QString &key);

    ListerView *m_list;
    int m_keyColumn;
    QList<PendingEdits *> m_edits;
    bool m_asking = false;
    // A row just refused: the rest of the same click or key press asks no
    // second time.
    std::optional<int> m_refusedRow;
};
