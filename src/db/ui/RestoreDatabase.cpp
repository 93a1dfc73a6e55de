/*
 * Shows what a backup file holds and asks for the name of the database to restore it into. The
 * constructor fills read-only labels from the file path and the backup header and proposes the
 * source database name with "Restored" appended. Restore calls accept and Cancel calls reject, so
 * the dialog itself does no checking of the name. Afterwards the caller reads the name through
 * databaseName, which trims surrounding blanks.
 */
#include "RestoreDatabase.h"

#include "shell/Named.h"

#include <QDate>
#include <QTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Value labels can be selected with the mouse so the user can copy a path or a name; the name lets
// the widget be found by its object name.
QLabel *valueLabel(const QString &text, QWidget *parent, const QString &name)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The wall-clock time a backup was taken, in the user's format (a date
// and a time of day: no time zone may shift it).
QString takenText(const QString &stored)
{
    // Expects the stored form "yyyy-MM-dd HH:mm:ss": the date is the first ten characters, then
    // one separator character, then the time from index 11.
    const QDate day = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
    const QTime time = QTime::fromString(stored.mid(11), u"HH:mm:ss"_s);
    // Text in any other shape is shown exactly as stored instead of being hidden.
    if (!day.isValid() || !time.isValid())
        return stored;
    const QLocale locale;
    // The day in the locale's long date format and the time in its short format, joined by a
    // blank, so the user sees their own conventions.
    return locale.toString(day, QLocale::LongFormat) + u' ' + locale.toString(time, QLocale::ShortFormat);
}

} // namespace

TFormRestoreDatabase::TFormRestoreDatabase(const QString &backupFile, const ServerBackup::Header &header,
                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FormRestoreDatabase"_s);
    setWindowTitle(u"Restore Database"_s);
    // Drops the title-bar help button; the dialog has no context help.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBoxBackup = named(new QGroupBox(u" Backup: "_s, this), u"GroupBoxBackup"_s);
    LabelBackupFile = named(new QLabel(u"File:"_s, GroupBoxBackup), u"LabelBackupFile"_s);
    LabelBackupFileValue = valueLabel(backupFile, GroupBoxBackup, u"LabelBackupFileValue"_s);
    LabelBackupFileValue->setWordWrap(true); // a long path goes on in the next line
    LabelBackupSource = named(new QLabel(u"Backup of:"_s, GroupBoxBackup), u"LabelBackupSource"_s);
    // One line joins the source database name, its backend and the version of the program that
    // wrote the backup.
    LabelBackupSourceValue = valueLabel(u"the database \""_s + header.sourceDatabase + u"\" ("_s + header.sourceBackend
                                            + u", Kalvora "_s + header.programVersion + u')',
                                        GroupBoxBackup, u"LabelBackupSourceValue"_s);
    LabelBackupTaken = named(new QLabel(u"Taken:"_s, GroupBoxBackup), u"LabelBackupTaken"_s);
    LabelBackupTakenValue = valueLabel(takenText(header.takenAt), GroupBoxBackup, u"LabelBackupTakenValue"_s);
    LabelDatabaseName = named(new QLabel(u"Restore into the database:"_s, this), u"LabelDatabaseName"_s);
    // Proposes the source name with "Restored" appended, so the default never names the source
    // database itself.
    EditDatabaseName = named(new QLineEdit(header.sourceDatabase + u"Restored"_s, this), u"EditDatabaseName"_s);
    EditDatabaseName->setToolTip(u"The name of the new database: letters, digits and underscores."_s);
    LabelDatabaseName->setBuddy(EditDatabaseName);
    ButtonRestore = named(new QPushButton(u"&Restore"_s, this), u"ButtonRestore"_s);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonRestore->setDefault(true);

    // A two-column grid with captions on the left and values on the right. Aligning to the top
    // keeps each caption beside the first line of a value that wraps.
    auto *grid = new QGridLayout(GroupBoxBackup);
    grid->addWidget(LabelBackupFile, 0, 0, Qt::AlignTop);
    grid->addWidget(LabelBackupFileValue, 0, 1, Qt::AlignTop);
    grid->addWidget(LabelBackupSource, 1, 0, Qt::AlignTop);
    grid->addWidget(LabelBackupSourceValue, 1, 1, Qt::AlignTop);
    grid->addWidget(LabelBackupTaken, 2, 0, Qt::AlignTop);
    grid->addWidget(LabelBackupTakenValue, 2, 1, Qt::AlignTop);
    // Only the value column takes extra width, so a long file path wraps rather than widening the
    // caption column.
    grid->setColumnStretch(1, 1);

    auto *name = new QHBoxLayout;
    name->addWidget(LabelDatabaseName);
    name->addWidget(EditDatabaseName, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonRestore);
    buttons->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxBackup);
    layout->addLayout(name);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The minimum width is set first, so adjustSize sizes the dialog from at least 520 wide and
    // wrapped labels get their height from that width.
    setMinimumWidth(520);
    adjustSize();

    // Restore closes the dialog with accepted status at once; the name is not checked here.
    connect(ButtonRestore, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormRestoreDatabase::databaseName() const
{
    // Blanks around the typed name are dropped; the result can be empty.
    return EditDatabaseName->text().trimmed();
}
