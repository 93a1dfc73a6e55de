/*
 * Carries out the database backup, restore and automatic backup commands of ProgramWindows. Each
 * slow step goes through runOnWorkerThread, which gives the step its own EmbeddedServer on a
 * worker thread, disables the window and shows progress meanwhile. It then rethrows the step's
 * error on the calling thread, where a DatabaseError becomes an error message box and ends the
 * command. A restore runs in order: read the backup's header, let the dialog choose a name, check
 * whether that name exists and confirm a replace, restore, then close the shared server's handles.
 * The automatic backup runs on a low-priority thread kept in m_automaticBackup and only writes its
 * failure to standard error.
 */
#include "StartUp.h"

#include "Main.h"
#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/ui/Settings.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseBackup.h"
#include "db/server/EmbeddedServer.h"
#include "db/ui/RestoreDatabase.h"
#include "shell/FileDialogs.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"
#include "shell/ProgressWindow.h"
#include "shell/Version.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `work` on a worker thread with a server object of its own while the
// progress window shows `text`; the window stays responsive but takes no
// commands meanwhile. An error of the work is thrown here.
template <typename Work>
void runOnWorkerThread(QWidget *window, const QString &text, Work work)
{
    // Written only on the worker thread and read only after thread->wait(), so the thread's end
    // orders the write before the read.
    std::exception_ptr failure;
    // The lambda captures work and failure by reference; this function does not return before the
    // thread has ended, so both outlive it.
    QThread *thread = QThread::create([&] {
        try {
            // A server object of the worker's own, made and destroyed on that thread; the shared
            // server is not used here.
            EmbeddedServer server;
            work(server);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // A local event loop keeps the window painting and the progress shown while the thread runs;
    // the finished signal quits it.
    QEventLoop waiting;
    QObject::connect(thread, &QThread::finished, &waiting, &QEventLoop::quit);
    // Disabling the window keeps its menus and controls from starting a second command while the
    // local loop dispatches events.
    window->setEnabled(false);
    ProgressBegin(0, text);
    thread->start();
    waiting.exec();
    // exec() returns once finished has been delivered; wait() makes sure the thread has fully
    // ended before it is deleted.
    thread->wait();
    delete thread;
    ProgressEnd();
    window->setEnabled(true);
    // Rethrown only after the progress has ended and the window is enabled again, so the caller's
    // message box sits over a usable window.
    if (failure)
        std::rethrow_exception(failure);
}

QString backupsFolder(const ProgramSettings &settings)
{
    return DatabaseBackup::BackupsFolder(settings.dataFolder());
}

} // namespace

// The same `now` names the suggested file and is passed to BackUp, so the file name and the time
// recorded in the backup agree.
void ProgramWindows::backUpDatabase()
{
    TFormMain *main = m_main.get();
    const DatabaseBackup::DatabaseLocation source{m_settings->connectionString(), m_settings->databaseName()};
    const QDateTime now = WallClockNow();
    const QString folder = backupsFolder(*m_settings);
    // Made first so that the save dialog can open inside the folder even before any backup exists.
    QDir().mkpath(folder);
    QString file = FileDialogs::saveFile(main, u"Back Up Database"_s,
                                         folder + u'/' + DatabaseBackup::SuggestedFileName(source.databaseName, now),
                                         DatabaseBackup::FileFilter());
    if (file.isEmpty())
        return;
    // A name without a suffix gets FileExtension appended; a name that has any suffix keeps it as
    // chosen.
    if (QFileInfo(file).suffix().isEmpty())
        file += DatabaseBackup::FileExtension;
    try {
        runOnWorkerThread(main, u"Backing up the database..."_s, [&](EmbeddedServer &server) {
            DatabaseBackup::BackUp(server, source, file, ProgramVersionText(), now);
        });
    } catch (const DatabaseError &error) {
        // Only a DatabaseError is shown here; any other exception leaves the command and reaches
        // the application's notify report.
        MessageBox::error(main, error.message());
        return;
    }
    MessageBox::information(main, u"The database \""_s + source.databaseName + u"\" was backed up to \""_s + file
                                      + u"\"."_s);
}

void ProgramWindows::restoreDatabase()
{
    TFormMain *main = m_main.get();
    const QString file = FileDialogs::openFile(main, u"Restore Database"_s, backupsFolder(*m_settings),
                                               DatabaseBackup::FileFilter());
    if (file.isEmpty())
        return;
    // Filled by the worker step and handed to the dialog, which shows what the backup holds before
    // a name is chosen.
    ServerBackup::Header header;
    try {
        // This step ignores the server it is given; it only reads and checks the file.
        runOnWorkerThread(main, u"Checking the backup..."_s,
                          [&](EmbeddedServer &) { header = DatabaseBackup::ReadBackupFile(file); });
    } catch (const DatabaseError &error) {
        MessageBox::error(main, error.message());
        return;
    }
    TFormRestoreDatabase dialog(file, header, main);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return;
    // The server is the one of the settings; only the name comes from the dialog.
    const DatabaseBackup::DatabaseLocation target{m_settings->connectionString(), dialog.databaseName()};
    bool replace = false;
    try {
        runOnWorkerThread(main, u"Checking the database name..."_s, [&](EmbeddedServer &server) {
            replace = DatabaseBackup::DatabaseExists(server, target);
        });
    } catch (const DatabaseError &error) {
        MessageBox::error(main, error.message());
        return;
    }
    // On such a server an existing name ends the command before any confirmation is asked.
    if (replace && IsPostgresServer(target.connectionString)) {
        MessageBox::error(main, u"A database named \""_s + target.databaseName
                                    + u"\" exists already. On a PostgreSQL server a backup is restored into a new "
                                      "name only."_s);
        return;
    }
    if (replace
        && !MessageBox::confirm(main, u"A database named \""_s + target.databaseName
                                          + u"\" exists already. Replace it with the backup? Everything that \""_s
                                          + target.databaseName + u"\" holds now is lost."_s)) {
        return;
    }
    QList<DatabaseBackup::RestoredTable> tables;
    try {
        runOnWorkerThread(main, u"Restoring the database..."_s, [&](EmbeddedServer &server) {
            // replace is true only after the user confirmed, so Restore may drop the existing
            // database.
            tables = DatabaseBackup::Restore(server, file, target, m_settings->dataFolder(), replace);
        });
    } catch (const DatabaseError &error) {
        MessageBox::error(main, error.message());
        return;
    }
    // A replaced database's file is gone: the handles kept open go with it.
    EmbeddedServer::shared().closeAll();
    // Summed in qint64, so many large tables cannot overflow the total.
    qint64 rows = 0;
    for (const DatabaseBackup::RestoredTable &table : tables)
        rows += table.rows;
    // Answering no leaves the settings naming the database they named before.
    if (MessageBox::confirm(main, u"The backup was restored into the database \""_s + target.databaseName + u"\": "_s
                                      + QString::number(tables.size()) + u" tables with "_s + QString::number(rows)
                                      + u" rows, each table's rows counted.\r\nSet to use this database?"_s))
        useRestoredDatabase(target.databaseName);
}

// As after creating a database: the settings name it and are saved. The
// studio's lists are read from it before they are saved, so the restored
// ones are kept.
void ProgramWindows::useRestoredDatabase(const QString &name)
{
    m_settings->setDatabaseName(name);
    m_settingsDialog->SaveSettings();
}

void ProgramWindows::startAutomaticBackup()
{
    // Does nothing when automatic backups are off in the settings.
    if (!m_settings->automaticBackups())
        return;
    const QString folder = backupsFolder(*m_settings);
    const DatabaseBackup::DatabaseLocation source{m_settings->connectionString(), m_settings->databaseName()};
    const QDateTime now = WallClockNow();
    // Checked on this thread by the backups folder and today's date; when not due, no thread is
    // made at all.
    if (!DatabaseBackup::AutomaticBackupDue(folder, source.databaseName, now.date()))
        return;
    const int keep = m_settings->backupsToKeep();
    // Captures by value, so the thread works on copies of folder, source, now and keep and never
    // reads m_settings.
    m_automaticBackup = QThread::create([=] {
        try {
            EmbeddedServer server;
            // A database that does not exist is skipped without any message.
            if (DatabaseBackup::DatabaseExists(server, source))
                DatabaseBackup::TakeAutomaticBackup(server, source, folder, ProgramVersionText(), now, keep);
        } catch (const DatabaseError &error) {
            // Start-up goes on; the next start of the day tries again.
            std::fprintf(stderr, "kalvora: the automatic backup failed: %s\n", error.what());
        }
    });
    // Started at low priority and not waited for here, so the start-up on the GUI thread goes on
    // at once.
    m_automaticBackup->start(QThread::LowPriority);
}
