/*
 * Turns a list view into CSV bytes and saves them where the user chooses. ListCsv walks the shown
 * columns and the rows that are not hidden. ExportedCell writes number and date-time cells in a
 * locale-independent form and keeps other cells as text. ExportListToCsv asks for a file name and
 * remembers its folder. It then hands the bytes to a background writer, whose callback shows
 * either the saved-file notice or an error. The menu helpers add the entry that starts an export
 * and show the popup menu.
 */
#include "ListExport.h"

#include "BackgroundFileWrite.h"
#include "DialogSuccess.h"
#include "FileDialogs.h"
#include "ListerView.h"
#include "MessageBox.h"
#include "PopupMenus.h"
#include "config/RecentFolders.h"
#include "money/NumberFormat.h"
#include "text/CsvWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPointer>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The decimal separator of the exported numbers: the user's comma, else a
// point (also for a locale whose separator is no ASCII character).
QChar ExportDecimalSeparator(const QLocale &locale)
{
    // The whole decimal-point string is compared, so a German locale (',') gives ',' and an
    // English one ('.'), or any other, gives '.'.
    return locale.decimalPoint() == u","_s ? QChar(u',') : QChar(u'.');
}

// A number cell in plain ASCII (digits, '-', 'E'), with `decimal` as its
// separator; nullopt when the cell is no number in the locale.
std::optional<QString> PlainNumberText(const QString &cell, const QLocale &locale, QChar decimal)
{
    // The parse check comes first, so only text the locale reads as a number is rewritten;
    // anything else stays as shown.
    if (!TryParseFloat(cell, locale))
        return std::nullopt;
    QString text = cell.trimmed();
    text.replace(locale.negativeSign(), u"-"_s);
    text.replace(locale.positiveSign(), QString());
    // Matching is case-insensitive, so both 'e' and 'E' exponents become 'E'.
    text.replace(locale.exponential(), u"E"_s, Qt::CaseInsensitive);
    text.replace(locale.decimalPoint(), QString(decimal));
    const QString zero = locale.zeroDigit();
    // Native digits are mapped by their offset from the locale's zero, so a character three code
    // points above that zero becomes '3'. This runs only when the zero is a single UTF-16 unit.
    if (zero != u"0"_s && zero.size() == 1) {
        for (QChar &c : text) {
            const int digit = c.unicode() - zero.at(0).unicode();
            if (digit >= 0 && digit <= 9)
                c = QChar(u'0' + digit);
        }
    }
    return text;
}

std::optional<QString> IsoDateTimeText(const QString &cell, const QLocale &locale)
{
    const std::optional<QDateTime> value = TryParseDateTimeShort(cell, locale);
    if (!value)
        return std::nullopt;
    // Formatted with the C locale, so digits and layout do not depend on the user's locale.
    return QLocale::c().toString(*value, u"yyyy-MM-dd'T'HH:mm:ss"_s);
}

CsvWriter::Field ExportedCell(const ListerView &view, int column, const QString &cell, const QLocale &locale)
{
    std::optional<QString> value;
    // Date-time columns are checked first; every other non-text column is treated as numbers.
    if (view.columnHoldsDateTimes(column))
        value = IsoDateTimeText(cell, locale);
    else if (view.columnKind(column) != ListerColumnKind::Text)
        value = PlainNumberText(cell, locale, ExportDecimalSeparator(locale));
    if (value)
        return {*value, CsvWriter::FieldKind::Value};
    // A cell that did not convert keeps its shown text as a Text field, while an empty cell is
    // written as a Value.
    return {cell, cell.isEmpty() ? CsvWriter::FieldKind::Value : CsvWriter::FieldKind::Text};
}

// The logical columns in their order on screen, hidden ones left out.
QList<int> ShownColumns(const ListerView &view)
{
    const QHeaderView *header = view.header();
    QList<int> columns;
    // Walking the visual positions and mapping each to its logical index follows the on-screen
    // order, including after the user has dragged columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QString SuggestedFileName(const ListerView &view)
{
    // The accessible name is preferred. Characters not allowed in file names and control
    // characters become '_', so "Orders 1/2" suggests "Orders 1_2.csv".
    QString name = view.accessibleName().isEmpty() ? view.objectName() : view.accessibleName();
    static const QString notInFileNames = u"\\/:*?\"<>|"_s;
    for (QChar &c : name) {
        if (notInFileNames.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return QDir(RecentFolder(FolderKind::Documents)).filePath(name + u".csv"_s);
}

} // namespace

QByteArray ListCsv(const ListerView &view, const QLocale &locale)
{
    // The field separator is picked from the decimal separator the number cells use.
    CsvWriter csv(CsvSeparatorFor(ExportDecimalSeparator(locale)));
    const QList<int> columns = ShownColumns(view);
    const QStringList captions = view.columnCaptions();
    QList<CsvWriter::Field> record;
    for (int column : columns)
        record.append({captions.value(column), CsvWriter::FieldKind::Text});
    csv.addRecord(record);
    const ListerModel *model = view.listerModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Rows hidden in the view are skipped; the others are taken in model order.
        if (view.isRowHidden(row, QModelIndex()))
            continue;
        record.clear();
        for (int column : columns)
            record.append(ExportedCell(view, column, model->text(row, column), locale));
        csv.addRecord(record);
    }
    return csv.bytes();
}

void ExportListToCsv(QWidget *parent, const ListerView &view)
{
    QString fileName =
        FileDialogs::saveFile(parent, u"Export List"_s, SuggestedFileName(view), u"CSV files (*.csv)"_s);
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets ".csv", so "report" becomes "report.csv"; a name that has any
    // suffix is kept as it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".csv"_s;
    RememberFolder(FolderKind::Documents, fileName);
    // The QPointer becomes null if the parent is destroyed before the write finishes, and the
    // error box then has no parent.
    const QPointer<QWidget> owner(parent);
    // The parent is the write's context object, or the view when there is no parent.
    QObject *context = parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(const_cast<ListerView *>(&view));
    // The CSV is built here on the calling thread and only the writing runs in the background; an
    // empty error string in the callback means the write succeeded.
    WriteFileInBackground(context, fileName, ListCsv(view, QLocale()), [owner, fileName](const QString &error) {
        if (error.isEmpty()) {
            ShowFileSavedNotice(u"The list was exported:"_s, fileName);
            return;
        }
        MessageBox::error(owner, u"The list could not be exported to \""_s + QDir::toNativeSeparators(fileName)
                                     + u"\": "_s + error + u". Nothing was written under that name."_s);
    });
}

QAction *AddExportListEntry(QMenu &menu, ListerView &view)
{
    if (!menu.actions().isEmpty())
        menu.addSeparator();
    QAction *entry = menu.addAction(u"Export List..."_s);
    entry->setObjectName(view.objectName() + u"ExportList"_s);
    // The view is the connection's context, so the connection is removed when the view is
    // destroyed, and the captured reference is then never used.
    QObject::connect(entry, &QAction::triggered, &view, [&view] { ExportListToCsv(view.window(), view); });
    return entry;
}

void ShowListPopupMenu(QMenu &menu, ListerView &view, const QPoint &position)
{
    // The position is in viewport coordinates, so it is mapped to global coordinates from the
    // viewport rather than from the view.
    PopupMenus::exec(menu, view.viewport()->mapToGlobal(position));
}
