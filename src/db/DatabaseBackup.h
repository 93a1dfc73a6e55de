#pragma once

#include "db/server/ServerBackup.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

class EmbeddedServer;

// Backing up the database in use to one file and restoring such a file
// into a database of a new name (see ServerBackup.h for the file). Every
// call opens its own connections, so that it may run on a worker thread
// with a server object of its own. Errors arrive as DatabaseError, a file
// that is not restored as ServerBackup::RefusedFile.
namespace DatabaseBackup {

// Where a database is: the connection string and the database name.
struct DatabaseLocation {
    QString connectionString;
    QString databaseName;
};

// The extension of backup files and the filter of the file dialogs.
inline const QString FileExtension = QStringLiteral(".kvbackup");
QString FileFilter();
// The name a backup of `databaseName` taken at `takenAt` is offered under:
// "KalvoraDatabase 2026-12-13.kvbackup".
QString SuggestedFileName(const QString &databaseName, const QDateTime &takenAt);

// Writes the database to `backupFile`, which is replaced when it exists;
// returns the header written. `takenAt` is a wall-clock time.
ServerBackup::Header BackUp(EmbeddedServer &server, const DatabaseLocation &source, const QString &backupFile,
                            const QString &programVersion, const QDateTime &takenAt);

// Checks a backup file and reads its header (throws RefusedFile).
ServerBackup::Header ReadBackupFile(const QString &backupFile);

// Whether a database of the name exists on the location's server.
bool DatabaseExists(EmbeddedServer &server, const DatabaseLocation &location);

struct RestoredTable {
    QString table;
    qint64 rows = 0;
};

// The database name a restore refuses because it is taken.
class NameTaken : public DatabaseError {
public:
    explicit NameTaken(const QString &name);
};

// Restores `backupFile` into the database `target.databaseName` on the
// target's server, its file in `dataFolder`. A database of that name is
// replaced only with `replaceExisting` (else NameTaken, nothing changed).
// The file is checked whole before anything changes; afterwards the row
// count of every table, read through the program's statements, is compared
// with the file's, and on a difference the new database is dropped again.
// Returns the tables with their row counts.
QList<RestoredTable> Restore(EmbeddedServer &server, const QString &backupFile, const DatabaseLocation &target,
                             const QString &dataFolder, bool replaceExisting);

// The folder of the automatic backups: the data folder's "Backups".
QString BackupsFolder(const QString &dataFolder);

// Whether the database has no automatic backup of `today` in the folder yet.
bool AutomaticBackupDue(const QString &folder, const QString &databaseName, const QDate &today);

// Takes the day's automatic backup of the database into `folder` under
// its suggested name, then deletes the oldest automatic backups of that
// database beyond `keep` (those named like it; other files stay). Returns
// the backup file. Throws DatabaseError.
QString TakeAutomaticBackup(EmbeddedServer &server, const DatabaseLocation &source, const QString &folder,
                            const QString &programVersion, const QDateTime &now, int keep);

} // namespace DatabaseBackup
