/*
 * Drives the shown main window from the keyboard to back up and restore the program database and
 * to change the backup settings, with message boxes, dialogs and file choices answered by scripted
 * doubles. initTestCase creates the source database under the settings' default name, adds one
 * extra unit and one customer, and fixes today's backup path. init removes the settings file so
 * each test starts from the defaults. backUpThroughTheMenu writes the file that
 * restoreThroughTheMenu reads, so the restore rows skip when run without it.
 */
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"
#include "db/ui/RestoreDatabase.h"
#include "config/ui/Settings.h"
#include "config/ui/SettingsPages.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Lets a list of MessageButton values serve as a column type in the restore data.
Q_DECLARE_METATYPE(MessageButton)

// Options > "Back Up Database..." and "Restore Database..." chosen in the
// real menu with the keyboard, the questions answered as a user would.
class BackupMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Each start reads the default settings: the source database in use.
    void init() { QFile::remove(GetSettingsFileName()); }
    void backUpThroughTheMenu();
    void restoreThroughTheMenu_data();
    void restoreThroughTheMenu();
    void refusedFileShowsWhyAndAsksNothingMore();
    void settingsDialogKeepsTheBackupChoices();
    void automaticBackupAtTheFirstStartOfTheDay_data();
    void automaticBackupAtTheFirstStartOfTheDay();

private:
    // Opens Options with Alt+O and chooses the item by its letter.
    static void chooseOptionsItem(ProgramWindows &windows, Qt::Key letter);
    // Reads a database's Units, sorted, through a connection of its own.
    QStringList units(const QString &database);

    // The path the backup menu should offer: the Backups folder under the data folder, the
    // database name, a space and today's date.
    QString m_backup;
};

namespace {

const QString sourceName = u"KalvoraDatabase"_s; // the settings' default

// Built once, on the first call, and shared, so every helper connects with the same environment.
ProgramSettings &fixtureSettings()
{
    static ProgramSettings settings{ProgramSettings::Environment{ComputerName(), QString()}};
    return settings;
}

} // namespace

void BackupMenuTest::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    ProgramSettings &settings = fixtureSettings();
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, sourceName, settings.dataFolder() + sourceName + u".mdf"_s, 5);
    // tekercs is the unit that tells a restored copy of this source apart from other databases.
    ExecuteStatement(holder, {u"INSERT INTO Units (Unit) VALUES (:U)"_s}, {Parameter::wideString(u"U"_s, u"tekercs"_s)});
    ExecuteStatement(holder, {u"INSERT INTO Customers (Name) VALUES (:N)"_s},
                     {Parameter::wideString(u"N"_s, u"Ünnepi Fotó"_s)});
    // cleanPath drops the data folder's trailing slash before /Backups/ is added. Example:
    // KalvoraDatabase yyyy-MM-dd.kvbackup with today's date filled in.
    m_backup = QDir::cleanPath(settings.dataFolder()) + u"/Backups/"_s + sourceName + u' '
        + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".kvbackup"_s;
}

void BackupMenuTest::chooseOptionsItem(ProgramWindows &windows, Qt::Key letter)
{
    TFormMain &window = windows.mainWindow();
    auto *options = window.findChild<QMenu *>(u"Options1"_s);
    QVERIFY(options);
    // The window is activated first so that the Alt+O shortcut reaches its menu bar.
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    // The test retries until the menu is visible, and only then sends the item's letter.
    QTRY_VERIFY(options->isVisible());
    QTest::keyClick(options, letter);
}

QStringList BackupMenuTest::units(const QString &database)
{
    DatabaseHolder holder(fixtureSettings());
    DatabaseFrame frame(holder, database);
    QueryResult result = frame.open({u"SELECT Unit FROM Units ORDER BY Unit"_s});
    QStringList names;
    // first() moves to the first row, and eof() ends the loop, also on an empty table.
    for (result.first(); !result.eof(); result.next())
        names.append(result.field(u"Unit"_s).asText());
    return names;
}

// The main window shown, with every dialog scripted.
struct ShownProgram {
    // Members are built in order, so every double exists before the constructor shows the window.
    // They are destroyed in reverse order, so the window goes first.
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    ProgramWindows windows;

    ShownProgram() { windows.showMainWindow(); }
};

// The file dialog offers the Backups folder of the data folder and a name
// with the database and today's date; the backup written there says so.
void BackupMenuTest::backUpThroughTheMenu()
{
    ShownProgram program;
    auto &[boxes, dialogs, files, windows] = program;
    QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
    // The file dialog answers with the path that the other tests look for.
    files.setNextAnswer({m_backup});

    chooseOptionsItem(windows, Qt::Key_B);

    // Waits until the single message box is asked for, then checks the file request and the
    // backup.
    QTRY_COMPARE(boxes.requests().size(), 1);
    QCOMPARE(files.requests().size(), 1);
    QCOMPARE(files.requests().first().kind, FileDialogRequest::SaveFile);
    // The offered directory holds the whole suggested path, file name included.
    QCOMPARE(files.requests().first().directory, m_backup);
    QCOMPARE(boxes.lastText(), u"The database \"KalvoraDatabase\" was backed up to \""_s + m_backup + u"\"."_s);
    const ServerBackup::Header header = DatabaseBackup::ReadBackupFile(m_backup);
    QCOMPARE(header.sourceDatabase, sourceName);
    QCOMPARE(header.takenAt.left(10), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    QVERIFY(windows.mainWindow().isEnabled());
}

void BackupMenuTest::restoreThroughTheMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<MessageButton>>("answers");
    QTest::addColumn<QString>("databaseInUse");
    QTest::addColumn<QStringList>("unitsAfter");
    // Each row: the name typed, the answers given to the boxes in order, the database in use
    // afterwards, and the Units of the named database afterwards. For a taken name, the first box
    // asks whether to replace it.
    QTest::newRow("new name, used") << u"FromMenu"_s << QList<MessageButton>{MessageButton::Yes} << u"FromMenu"_s
                                    << QStringList{u"tekercs"_s};
    QTest::newRow("new name, not used") << u"FromMenuKept"_s << QList<MessageButton>{MessageButton::No}
                                        << sourceName << QStringList{u"tekercs"_s};
    QTest::newRow("taken name, kept") << u"Taken"_s << QList<MessageButton>{MessageButton::No} << sourceName
                                      << QStringList{u"only in Taken"_s};
    QTest::newRow("taken name, replaced") << u"Taken"_s
                                          << QList<MessageButton>{MessageButton::Yes, MessageButton::No}
                                          << sourceName << QStringList{u"tekercs"_s};
}

void BackupMenuTest::restoreThroughTheMenu()
{
    QFETCH(QString, name);
    QFETCH(QList<MessageButton>, answers);
    QFETCH(QString, databaseInUse);
    QFETCH(QStringList, unitsAfter);
    // Needs the file from backUpThroughTheMenu; run without it, the row is skipped.
    if (!QFile::exists(m_backup))
        QSKIP("needs the backup of backUpThroughTheMenu");
    {
        DatabaseHolder holder(fixtureSettings());
        const DatabaseBackup::DatabaseLocation taken{fixtureSettings().connectionString(), name};
        // Taken is created once, with its own unit. The kept row then sees that unit, and the
        // replaced row sees the source's unit.
        if (name == u"Taken" && !DatabaseBackup::DatabaseExists(EmbeddedServer::shared(), taken)) {
            CreateProgramDatabase(holder, name, fixtureSettings().dataFolder() + name + u".mdf"_s, 5);
            DatabaseFrame frame(holder, name);
            frame.execute({u"INSERT INTO Units (Unit) VALUES ('only in Taken')"_s});
        }
    }
    ShownProgram program;
    auto &[boxes, dialogs, files, windows] = program;
    QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
    files.setNextAnswer({m_backup});
    for (const MessageButton answer : answers)
        boxes.setNextAnswer(answer);
    QString sourceShown;
    // Types over the suggested name and clicks Restore, saving the source label so the test can
    // check that it names KalvoraDatabase.
    dialogs.expect<TFormRestoreDatabase>([&](TFormRestoreDatabase &dialog) {
        sourceShown = dialog.LabelBackupSourceValue->text();
        dialog.EditDatabaseName->selectAll();
        QTest::keyClicks(dialog.EditDatabaseName, name);
        QTest::mouseClick(dialog.ButtonRestore, Qt::LeftButton);
        return dialog.result();
    });

    chooseOptionsItem(windows, Qt::Key_R);

    // One box per queued answer: a kept taken name stops after the replace question, and a
    // replaced one is asked the final question too.
    QTRY_COMPARE(boxes.requests().size(), answers.size());
    QCOMPARE(dialogs.pending(), 0);
    QVERIFY2(sourceShown.contains(u"\"KalvoraDatabase\""_s), qPrintable(sourceShown));
    if (name == u"Taken") {
        QCOMPARE(boxes.requests().first().text,
                 u"A database named \"Taken\" exists already. Replace it with the backup? Everything that "
                 "\"Taken\" holds now is lost."_s);
    } else {
        // 13 tables: 1 detail, 1 customer, 1 unit and the 14 categories.
        QCOMPARE(boxes.lastText(), u"The backup was restored into the database \""_s + name
                                       + u"\": 13 tables with 17 rows, each table's rows counted.\r\n"
                                         "Set to use this database?"_s);
    }
    // Checked both in the running program and in the settings file, so choosing the database also
    // stored it.
    QCOMPARE(windows.settings().databaseName(), databaseInUse);
    ProgramSettings stored;
    stored.load();
    QCOMPARE(stored.databaseName(), databaseInUse);
    QCOMPARE(units(name), unitsAfter);
    if (databaseInUse == name) {
        // The restored lists were kept when the settings were saved into it.
        QVERIFY(windows.settings().units().contains(u"tekercs"_s));
        QCOMPARE(units(name), QStringList{u"tekercs"_s});
    }
}

// A file that is no backup is refused with the reason; no name is asked.
void BackupMenuTest::refusedFileShowsWhyAndAsksNothingMore()
{
    // The text starts like a database header but is plain text; the expected refusal says it is no
    // database file.
    const QString notes = QDir::homePath() + u"/notes.kvbackup"_s;
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SQLite format 3 is what this text claims to be, and it is not\n");
    file.close();
    ShownProgram program;
    auto &[boxes, dialogs, files, windows] = program;
    QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
    files.setNextAnswer({notes});

    chooseOptionsItem(windows, Qt::Key_R);

    QTRY_COMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QCOMPARE(boxes.lastText(), u"The file \""_s + notes + u"\" is not a Kalvora backup: it is no database file."_s);
    // The restore dialog never appeared, so no name was asked.
    QVERIFY(!dialogs.shown().contains(u"FormRestoreDatabase"_s));
}

// On the Data Folder page: the off switch and the number kept, typed and
// clicked, stored by OK in the settings file's Backups section.
void BackupMenuTest::settingsDialogKeepsTheBackupChoices()
{
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    ProgramWindows windows;
    windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
    bool keepEnabledAfterOff = true;
    bool onAtFirst = false;
    int keptAtFirst = 0;
    dialogs.expect<TFormSettings>([&](TFormSettings &dialog) {
        // One step down the category list; the test depends on this to show the Data Folder page.
        dialog.JvImageListBoxCategories->setFocus();
        QTest::keyClick(dialog.JvImageListBoxCategories, Qt::Key_Down);
        SettingsPageDataFolder *page = dialog.PageDataFolder;
        QSpinBox *keep = page->SpinEditBackupsToKeep;
        onAtFirst = page->CheckBoxAutomaticBackups->isChecked();
        keptAtFirst = keep->value();
        // Selecting all first makes the typed 30 replace the value instead of adding to it; Tab
        // commits it before the switch is clicked.
        keep->selectAll();
        QTest::keyClicks(keep, u"30"_s);
        QTest::keyClick(keep, Qt::Key_Tab);
        QTest::mouseClick(page->CheckBoxAutomaticBackups, Qt::LeftButton, {},
                          page->CheckBoxAutomaticBackups->rect().center());
        // Read after the switch is turned off: the count field is then expected to be disabled.
        keepEnabledAfterOff = keep->isEnabled();
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    chooseOptionsItem(windows, Qt::Key_S);
    QTRY_COMPARE(dialogs.pending(), 0);
    QVERIFY(onAtFirst);
    // 14 is the number kept by default, read before anything is typed.
    QCOMPARE(keptAtFirst, 14);
    QVERIFY(!keepEnabledAfterOff);
    ProgramSettings stored;
    stored.load();
    QCOMPARE(stored.automaticBackups(), false);
    QCOMPARE(stored.backupsToKeep(), 30);
}

void BackupMenuTest::automaticBackupAtTheFirstStartOfTheDay_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// The first start of the day writes the day's backup into the data
// folder's Backups folder; a second start that day writes none.
void BackupMenuTest::automaticBackupAtTheFirstStartOfTheDay()
{
    QFETCH(bool, on);
    // Removed first, so the file's existence afterwards shows whether this start wrote it.
    QFile::remove(m_backup);
    {
        ProgramSettings settings;
        settings.setAutomaticBackups(on);
        // Saved to the file so that the program started below reads the choice.
        QVERIFY(settings.save());
    }
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    {
        ProgramWindows windows;
        windows.showMainWindow();
        // The end of the program waits for a backup under way.
    }
    // The windows are destroyed when the block ends, and by then any backup under way must be
    // finished.
    QCOMPARE(QFile::exists(m_backup), on);
    if (!on)
        return;
    QCOMPARE(DatabaseBackup::ReadBackupFile(m_backup).sourceDatabase, sourceName);
    const QDateTime written = QFileInfo(m_backup).lastModified();
    // A short pause so that a rewritten file would carry a later modification time.
    QTest::qWait(20);
    {
        ProgramWindows windows;
        windows.showMainWindow();
    }
    // An unchanged time shows that the second start of the day wrote no backup.
    QCOMPARE(QFileInfo(m_backup).lastModified(), written);
}

KALVORA_TEST_MAIN(BackupMenuTest)
#include "tst_BackupMenu.moc"
