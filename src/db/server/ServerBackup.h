#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QString>

#include <utility>

// Backup files of the program's databases. A backup file is a database
// file of the embedded server, in the layout the server stores (the lines
// tables of all orders in one stored table with its registry, identities
// in SQLite's sequence table), so that a database restored from it gives
// back exactly the rows, row order and identities every statement saw.
// One further table, kv_backup, holds a single header row saying what the
// file holds; it is left out when the file is restored.
namespace ServerBackup {

inline const QString HeaderTable = QStringLiteral("kv_backup");
inline constexpr int FormatVersion = 1;

struct Header {
    QString programVersion;
    QString sourceBackend;  // "Embedded server" or "PostgreSQL"
    QString sourceDatabase;
    QString takenAt;        // wall-clock time, yyyy-MM-ddTHH:mm:ss
};

// Why a file is not restored.
class RefusedFile : public DatabaseError {
public:
    enum class Reason { Missing, Foreign, Damaged, Truncated };
    RefusedFile(Reason reason, const QString &message)
        : DatabaseError(message), m_reason(reason)
    {
    }
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Copies the database file `sourceFile` to `backupFile` as it was at one
// moment (other program copies may write meanwhile) and adds the header.
// The copy is written under a temporary name in the same folder, synced
// and then renamed, so that a failure (a full disk) leaves no file and no
// half file under `backupFile`. Throws DatabaseError.
void BackUpFile(const QString &sourceFile, const QString &backupFile, const Header &header);

// Reads the header of a backup file after checking the whole file: a file
// that is no database of the server, or has no header, is Foreign; one
// shorter than its own header says is Truncated; one that fails SQLite's
// check is Damaged. Throws RefusedFile.
Header ReadHeader(const QString &backupFile);

// Fills `databaseFile` (a new, empty database file of the server) with the
// backup's content, without the header, and marks it with `token`.
// Throws DatabaseError.
void CopyBackupInto(const QString &backupFile, const QString &databaseFile, qint32 token);

// The program's tables in a database file of the server (a backup or a
// database), each with its row count: the real tables by their stored
// names, then every numbered table made (OrderDetails7), in number order.
QList<std::pair<QString, qint64>> TableRowCounts(const QString &databaseFile);

} // namespace ServerBackup
