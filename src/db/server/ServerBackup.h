#pragma once

#include "db/DatabaseError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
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

// The rows of one table in stored form (see ColumnType), in the order a
// statement without ORDER BY reads them.
struct StoredRows {
    QStringList columns;
    QList<QList<QVariant>> rows;
};

// Reads the tables of a database file of the server as they are stored,
// for moving them to another server.
class FileReader {
public:
    explicit FileReader(const QString &databaseFile);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    StoredRows realTable(const QString &table);
    // The tables made of a stem, by number.
    QList<qint64> numberedTables(const QString &stem);
    // A numbered table's rows without the stored table's own columns.
    StoredRows numberedTable(const QString &stem, qint64 number);
    // The last value each table's identity gave, by table.
    QHash<QString, qint64> identityLastValues();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// Writes rows into the tables of a database file of the server that its
// statements made (empty ones), in one transaction committed by commit().
class FileWriter {
public:
    explicit FileWriter(const QString &databaseFile);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    void addRows(const QString &table, const StoredRows &rows);
    void addNumberedRows(const QString &stem, qint64 number, const StoredRows &rows);
    void setIdentityLastValue(const QString &table, qint64 lastValue);
    void commit();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace ServerBackup
