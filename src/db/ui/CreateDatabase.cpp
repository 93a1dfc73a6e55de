/*
 * Runs the Create New Database dialog, which takes a database name, a data file path and an
 * initial size, then creates the database through its own DatabaseHolder, built from the settings.
 * Each time the dialog is shown, the file name is reset to the settings' data folder. Create runs
 * CreateProgramDatabase under a busy cursor. On a DatabaseError it shows the message and leaves
 * the dialog open. On success, offerToUse may emit databaseChosen, then the holder is closed and
 * the dialog accepts.
 */
#include "CreateDatabase.h"

#include "config/ProgramSettings.h"
#include "db/DatabaseCreation.h"
#include "db/postgres/PostgresConnectionString.h"
#include "shell/BusyCursor.h"
#include "shell/DialogError.h"
#include "shell/FileDialogs.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::Literals::StringLiterals;

TFormCreateDatabase *FormCreateDatabase = nullptr;

namespace {

// Adds a '/' only when the folder lacks one: "C:/Data" becomes "C:/Data/", "C:/Data/" stays as it
// is, and an empty folder becomes "/".
QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

// m_holder is built from the settings and lives as long as the dialog; the one set of widgets is
// made here and reused on every show.
TFormCreateDatabase::TFormCreateDatabase(const ProgramSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_holder(settings)
{
    setObjectName(u"FormCreateDatabase"_s);
    setWindowTitle(u"Create New Database"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBoxOptions = named(new QGroupBox(u" Options: "_s, this), u"GroupBoxOptions"_s);
    LabelDatabaseName = named(new QLabel(u"Database name:"_s, GroupBoxOptions), u"LabelDatabaseName"_s);
    EditDatabaseName = named(new QLineEdit(u"KalvoraDatabase"_s, GroupBoxOptions), u"EditDatabaseName"_s);
    LabelDataBaseFileName = named(new QLabel(u"New database file name:"_s, GroupBoxOptions), u"LabelDataBaseFileName"_s);
    EditDatabaseFilename = named(new QLineEdit(u"C:\\KalvoraDatabase.mdf"_s, GroupBoxOptions), u"EditDatabaseFilename"_s);
    ButtonSelectDatabase = named(new QPushButton(u"..."_s, GroupBoxOptions), u"ButtonSelectDatabase"_s);
    ButtonSelectDatabase->setAccessibleName(u"Choose the new database file"_s);
    LabelDataBaseSize = named(new QLabel(u"Initial size in MB:"_s, GroupBoxOptions), u"LabelDataBaseSize"_s);
    SpinEditDatabaseSize = named(new QSpinBox(GroupBoxOptions), u"SpinEditDatabaseSize"_s);
    // The initial size is limited to 2 to 100 MB and starts at 5; the value goes to
    // CreateProgramDatabase unchanged.
    SpinEditDatabaseSize->setRange(2, 100);
    SpinEditDatabaseSize->setValue(5);
    ButtonCreateDatabase = named(new QPushButton(u"Create Database"_s, this), u"ButtonCreateDatabase"_s);
    ButtonClose = named(new QPushButton(u"Close"_s, this), u"ButtonClose"_s);

    LabelDatabaseName->setBuddy(EditDatabaseName);
    LabelDataBaseFileName->setBuddy(EditDatabaseFilename);
    LabelDataBaseSize->setBuddy(SpinEditDatabaseSize);
    EditDatabaseFilename->setMinimumWidth(300);
    // Enter in any field presses Create Database.
    ButtonCreateDatabase->setDefault(true);

    auto *grid = new QGridLayout(GroupBoxOptions);
    grid->addWidget(LabelDatabaseName, 0, 0);
    grid->addWidget(EditDatabaseName, 0, 1, 1, 2);
    grid->addWidget(LabelDataBaseFileName, 1, 0);
    grid->addWidget(EditDatabaseFilename, 1, 1);
    grid->addWidget(ButtonSelectDatabase, 1, 2);
    grid->addWidget(LabelDataBaseSize, 2, 0);
    grid->addWidget(SpinEditDatabaseSize, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCreateDatabase);
    buttons->addWidget(ButtonClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxOptions);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The minimum is the layout's preferred size, grown to at least 459 x 163, and the dialog
    // opens at that size.
    setMinimumSize(layout->sizeHint().expandedTo(QSize(459, 163)));
    resize(minimumSize());

    connect(ButtonCreateDatabase, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonCreateDatabaseClick);
    connect(ButtonSelectDatabase, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonSelectDatabaseClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonCloseClick);
}

// FormShow runs before the base class shows the window, so the proposed name is in place when it
// appears. It runs on every show, so a file chosen in an earlier use is replaced.
void TFormCreateDatabase::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormCreateDatabase::FormShow()
{
    EditDatabaseFilename->setText(withTrailingSlash(m_holder.settings().dataFolder()) + u"KalvoraDatabase.mdf"_s);
}

// The save dialog starts at the current text. An empty result means the user cancelled, and the
// field is left as it was. A name without a suffix gets ".mdf": "D:/db/shop" becomes
// "D:/db/shop.mdf", while "D:/db/shop.dat" is kept.
void TFormCreateDatabase::ButtonSelectDatabaseClick()
{
    QString fileName = FileDialogs::saveFile(this, u"New Database File"_s, EditDatabaseFilename->text(),
                                             u"MySQL Database File (*.mdf)"_s);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".mdf"_s;
    EditDatabaseFilename->setText(fileName);
}

void TFormCreateDatabase::ButtonCloseClick()
{
    // Closes the dialog without creating anything.
    reject();
}

// For a file-based server, a missing file after creation is reported as an error and nothing is
// offered. Otherwise databaseChosen is emitted only if the user confirms.
void TFormCreateDatabase::offerToUse(const QString &name, const QString &fileName)
{
    // A PostgreSQL server keeps its databases in folders of its own and
    // makes no file of that name; the creation's success is known already.
    if (!IsPostgresConnectionString(m_holder.settings().connectionString()) && !QFile::exists(fileName)) {
        ShowErrorDialog(u"Error while creating new database "_s + name + u"."_s, false);
        return;
    }
    const QString question = u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s;
    if (MessageBox::confirm(this, question))
        Q_EMIT databaseChosen(name);
}

void TFormCreateDatabase::ButtonCreateDatabaseClick()
{
    const QString name = EditDatabaseName->text();
    const QString fileName = EditDatabaseFilename->text();
    // The cursor is held in an optional so that it can be ended before any dialog appears, not at
    // the end of the scope.
    std::optional<BusyCursor> cursor(std::in_place);
    try {
        CreateProgramDatabase(m_holder, name, fileName, SpinEditDatabaseSize->value());
    } catch (const DatabaseError &error) {
        // The normal cursor comes back before the error message, and the dialog stays open with
        // the user's entries.
        cursor.reset();
        ShowErrorDialog(error.message(), true);
        return;
    }
    // The question and notices are answered with the normal cursor.
    cursor.reset();
    offerToUse(name, fileName);
    // The holder is closed and the dialog accepts whatever the user answered, including after the
    // missing-file error.
    m_holder.close();
    accept();
}
