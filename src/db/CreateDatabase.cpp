/*
 * Runs the Create New Database dialog: the user names the database, its data file and its initial
 * size. ButtonCreateDatabaseClick then creates the database file, the details table with Version
 * 3, the further tables and the default categories, each step through a DatabaseFrame on the
 * dialog's own holder. On success the user may make it the database in use; errors show in an
 * error dialog and leave the dialog open. A single instance lives in FormCreateDatabase, made by
 * ShowCreateDatabaseDialog.
 */
#include "CreateDatabase.h"

#include "DatabaseSettings.h"
#include "SchemaStatements.h"
#include "app/shell/BusyCursor.h"
#include "app/shell/DialogError.h"
#include "app/shell/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

TFormCreateDatabase *FormCreateDatabase = nullptr;

namespace {

template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QString proposedFileName()
{
    // With no settings or an empty data folder, a fixed folder under the home folder is proposed.
    // A trailing slash is always added, so "/data" gives the file directly under "/data/".
    QString folder = databaseSettings() ? databaseSettings()->dataFolder() : QString();
    if (folder.isEmpty())
        folder = QDir::homePath() + u"/Kalvora Data/"_s;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u"KalvoraDatabase.mdf"_s;
}

// Everything up to the last slash of the file name.
QString folderPart(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // A slash at position 0 counts as none: "/x.mdf" gives an empty text, "a/b/x.mdf" gives "a/b".
    return slash > 0 ? fileName.left(slash) : QString();
}

} // namespace

TFormCreateDatabase::TFormCreateDatabase(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FormCreateDatabase"_s);
    setWindowTitle(u"Create New Database"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBoxOptions = named(new QGroupBox(u" Options: "_s, this), u"GroupBoxOptions"_s);
    LabelDatabaseName = named(new QLabel(u"Database name:"_s, GroupBoxOptions), u"LabelDatabaseName"_s);
    EditDatabaseName = named(new QLineEdit(u"KalvoraDatabase"_s, GroupBoxOptions), u"EditDatabaseName"_s);
    LabelDataBaseFileName = named(new QLabel(u"New database file name:"_s, GroupBoxOptions), u"LabelDataBaseFileName"_s);
    // The file name text set here is replaced by the proposal each time the dialog shows.
    EditDatabaseFilename = named(new QLineEdit(u"C:\\KalvoraDatabase.mdf"_s, GroupBoxOptions), u"EditDatabaseFilename"_s);
    ButtonSelectDatabase = named(new QPushButton(u"..."_s, GroupBoxOptions), u"ButtonSelectDatabase"_s);
    LabelDataBaseSize = named(new QLabel(u"Initial size in MB:"_s, GroupBoxOptions), u"LabelDataBaseSize"_s);
    SpinEditDatabaseSize = named(new QSpinBox(GroupBoxOptions), u"SpinEditDatabaseSize"_s);
    SpinEditDatabaseSize->setRange(2, 100);
    SpinEditDatabaseSize->setValue(5);
    ButtonCreateDatabase = named(new QPushButton(u"Create Database"_s, this), u"ButtonCreateDatabase"_s);
    ButtonClose = named(new QPushButton(u"Close"_s, this), u"ButtonClose"_s);

    LabelDatabaseName->setBuddy(EditDatabaseName);
    LabelDataBaseFileName->setBuddy(EditDatabaseFilename);
    LabelDataBaseSize->setBuddy(SpinEditDatabaseSize);
    EditDatabaseFilename->setMinimumWidth(300);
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

    setMinimumSize(layout->sizeHint().expandedTo(QSize(459, 163)));
    resize(minimumSize());

    connect(ButtonCreateDatabase, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonCreateDatabaseClick);
    connect(ButtonSelectDatabase, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonSelectDatabaseClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormCreateDatabase::ButtonCloseClick);
}

void TFormCreateDatabase::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so the proposed file name is in place when the dialog
    // appears.
    FormShow();
    QDialog::showEvent(event);
}

void TFormCreateDatabase::FormShow()
{
    EditDatabaseFilename->setText(proposedFileName());
}

QString TFormCreateDatabase::askForFileName(const QString &proposed)
{
    QString fileName = QFileDialog::getSaveFileName(this, u"New Database File"_s, proposed,
                                                    u"MySQL Database File (*.mdf)"_s);
    // Adds ".mdf" only when the chosen name has no suffix at all: "db" becomes "db.mdf", while
    // "db.bak" stays.
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += u".mdf"_s;
    return fileName;
}

void TFormCreateDatabase::ButtonSelectDatabaseClick()
{
    const QString fileName = askForFileName(EditDatabaseFilename->text());
    if (!fileName.isEmpty())
        EditDatabaseFilename->setText(fileName);
}

void TFormCreateDatabase::ButtonCloseClick()
{
    reject();
}

void TFormCreateDatabase::DatabaseAddDetail(const QString &DetailName, const QString &Value)
{
    // Opens its own frame in the database named in the edit field.
    DatabaseFrame frame(m_holder, EditDatabaseName->text());
    frame.execute(SchemaStatements::addDetail(),
                  {Parameter::wideString(u"DetailName"_s, DetailName), Parameter::wideString(u"DataValue"_s, Value)});
}

void TFormCreateDatabase::DatabaseAddCategory(const QString &Name)
{
    DatabaseFrame frame(m_holder, EditDatabaseName->text());
    frame.execute(SchemaStatements::addCategory(), {Parameter::wideString(u"Name"_s, Name)});
}

void TFormCreateDatabase::createDatabase(const QString &name, const QString &fileName, int sizeMB)
{
    {
        // The first frame creates the database without selecting it, then creates the details
        // table in it. The block ends that frame before DatabaseAddDetail opens one of its own.
        DatabaseFrame frame(m_holder, name);
        frame.executeWithoutUse(SchemaStatements::createDatabase(name, fileName, sizeMB));
        frame.execute(SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()));
    }
    // The details table's Version row is written before the further tables are made.
    DatabaseAddDetail(u"Version"_s, u"3"_s);
    {
        DatabaseFrame frame(m_holder, name);
        for (const SchemaStatements::TableText &table : SchemaStatements::furtherTables())
            frame.execute(SchemaStatements::createTable(table));
    }
    for (const QString &category : SchemaStatements::defaultCategories())
        DatabaseAddCategory(category);
}

void TFormCreateDatabase::offerToUse(const QString &name, const QString &fileName)
{
    // The existence of the data file is taken as the proof that creation worked.
    if (!QFile::exists(fileName)) {
        ShowErrorDialog(u"Error while creating new database "_s + name + u"."_s, false);
        return;
    }
    const QString question = u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s;
    // The choice is saved only when the user agrees and database settings exist.
    if (MessageBox::confirm(this, question) && databaseSettings())
        databaseSettings()->useDatabaseAndSave(name);
}

void TFormCreateDatabase::ButtonCreateDatabaseClick()
{
    const QString name = EditDatabaseName->text();
    const QString fileName = EditDatabaseFilename->text();
    const QString folder = folderPart(fileName);
    // Makes the file's folder, with any missing parents, before anything is created.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Held by pointer so it can be dropped early on both the success path and the error path.
    auto cursor = std::make_unique<BusyCursor>();
    try {
        createDatabase(name, fileName, SpinEditDatabaseSize->value());
        // The question and notices are answered with the normal cursor.
        cursor.reset();
        offerToUse(name, fileName);
    } catch (const std::exception &error) {
        cursor.reset();
        // A DatabaseError shows its own message; any other std::exception shows its what() text.
        const auto *databaseError = dynamic_cast<const DatabaseError *>(&error);
        ShowErrorDialog(databaseError ? databaseError->message() : QString::fromLocal8Bit(error.what()), true);
        return;
    }
    // Reached only after a successful creation: the holder's connection is closed and the dialog
    // accepted. After an error the dialog stays open for another try.
    m_holder.close();
    accept();
}

void ShowCreateDatabaseDialog(QWidget *owner)
{
    if (!FormCreateDatabase) {
        FormCreateDatabase = new TFormCreateDatabase(owner);
        // When the dialog is destroyed, e.g. together with its owner, the global pointer is
        // cleared, so the next call makes a new one.
        QObject::connect(FormCreateDatabase, &QObject::destroyed, qApp, [] { FormCreateDatabase = nullptr; });
        if (!owner) {
            // Without an owner nothing else deletes the dialog, so it is deleted when the
            // application object is destroyed.
            qAddPostRoutine([] {
                delete FormCreateDatabase;
                FormCreateDatabase = nullptr;
            });
        }
    }
    FormCreateDatabase->exec();
}
