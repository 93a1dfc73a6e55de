#pragma once

#include "shell/ListerModel.h"
#include "shell/ListerSorting.h"

#include <QFont>
#include <QTreeView>

#include <functional>

class QAbstractItemView;

// One column of a list: its plain caption, how it sorts, and optionally its
// starting width in pixels (0 keeps the default) and the alignment of its cells.
struct ListerColumn {
    QString caption;
    ListerColumnKind kind = ListerColumnKind::Text;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A report-style list of display texts over a ListerModel: read-only, whole
// rows selected, the selection visible also without the focus, no tree
// decoration. A sortable list keeps its own sort state, shows it as a marker
// in the sort column's caption, and sorts only when a header is clicked.
class ListerView : public QTreeView {
    Q_OBJECT

public:
    explicit ListerView(const QString &objectName, QWidget *parent = nullptr);

    ListerModel *listerModel() const { return m_model; }

    void setColumns(const QList<ListerColumn> &columns);
    // Replaces the plain captions and keeps the column kinds.
    void setColumnCaptions(const QStringList &captions);
    QStringList columnCaptions() const { return m_captions; }
    ListerColumnKind columnKind(int column) const;
    // Columns whose cells are date-times in the user's short date and long
    // time format (they sort as text); exports write them as values.
    void setDateTimeColumns(const QList<int> &columns) { m_dateTimeColumns = columns; }
    bool columnHoldsDateTimes(int column) const { return m_dateTimeColumns.contains(column); }

    // Sorting. A sortable list answers header clicks with columnClick().
    void setSortable(bool sortable);
    bool isSortable() const { return m_sortable; }
    ListerSortState sortState() const { return m_sortState; }
    // Takes over a state and shows its marker; the rows are not sorted.
    void setSortState(const ListerSortState &state);
    // Shows the plain captions, with the marker when the list is sortable.
    void setColumnHeaders();
    // A header click: turn round or change the sort column, show it, sort.
    void columnClick(int column);
    // Sorts every row by the current state; the selection follows its rows.
    void sortRows();

    // The selected row (the current one when it is selected), or -1.
    int selectedRow() const;
    QString text(int row, int column) const { return m_model->text(row, column); }
    // Selects only `row` and makes it current, without scrolling.
    void selectRow(int row);

    // Runs `command` when the Delete key is pressed in the list.
    void setDeleteCommand(std::function<void()> command);

    // A text drawn in the middle of the list while it has no rows (why it is
    // empty, what lists the rows); empty for none.
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return m_placeholderText; }

Q_SIGNALS:
    // After a header click changed the sort state and the rows were sorted.
    void sortedByClick(const ListerSortState &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawPlaceholder();

    ListerModel *m_model = nullptr;
    QString m_placeholderText;
    QStringList m_captions;
    QList<ListerColumnKind> m_kinds;
    QList<int> m_dateTimeColumns;
    ListerSortState m_sortState;
    bool m_sortable = false;
};

// The font of every list: Tahoma 8 where it is installed, else the system's
// sans-serif at 8 points.
QFont ListerFont();

// Shows logical column 1 (the identifier) leftmost and column 0 second. Only
// the display order changes; every rule keeps using logical columns.
void SetListerColumnOrder(QTreeView *view);

// Makes the header font bold, in the interface's family and size; the face
// and size the callers name are those of the printed lists and not used
// on screen. Returns the font.
QFont SetListerHeaderFont(QTreeView *view, const QString &fontName, int fontSize);

// Re-selects the remembered row: the first row whose column 1 text equals
// `identifier` exactly (letter case counts) becomes the only selected row and
// the current one; nothing scrolls. An empty or absent identifier changes
// nothing. Returns whether a row was selected.
bool ReSelectListerRow(QAbstractItemView *view, const QString &identifier);

// Puts the selected row's column 1 text on the clipboard as plain text when a
// row is selected and that text is not empty. Returns whether it copied.
bool CopyListerValueToClipboard(const QAbstractItemView *view);

// Runs `command` whenever Delete is pressed in `view` (an empty command
// removes the hook). Delete reaches the list even where a menu item of the
// window has Delete as its shortcut.
void SetListerDeleteCommand(QAbstractItemView *view, std::function<void()> command);
