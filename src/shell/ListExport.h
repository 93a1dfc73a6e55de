#pragma once

#include <QByteArray>
#include <QString>

class ListerView;
class QAction;
class QLocale;
class QMenu;
class QPoint;
class QWidget;

// A list as comma-separated values, as the list shows it: a header record of
// the plain column captions, then the rows in their order on screen, the
// columns in their order on screen (hidden ones left out). Cells of whole
// and decimal number columns that read as numbers in `locale` are written
// with ASCII digits and minus sign and the locale's decimal separator (a
// comma, or else a point), the fields then separated by ';' or ','; cells
// of date-time columns as yyyy-MM-ddTHH:mm:ss (the stored wall-clock time).
// Every other cell is text, exactly as shown.
QByteArray ListCsv(const ListerView &view, const QLocale &locale);

// "Export List...": asks where to save the list (its name as a .csv file in
// the documents folder first), writes it in the background and then shows
// where it went, or why it could not be written.
void ExportListToCsv(QWidget *parent, const ListerView &view);

// Adds "Export List..." to a list's popup menu, after a separator when the
// menu has entries.
QAction *AddExportListEntry(QMenu &menu, ListerView &view);

// Shows a list's popup menu at `position` of its viewport; the chosen entry
// has run when this returns.
void ShowListPopupMenu(QMenu &menu, ListerView &view, const QPoint &position);
