/*
 * Writes, checks and restores backup files, which are SQLite databases with one extra header
 * table. BackUpFile copies a database's pages into a hidden temporary file next to the target,
 * adds the header row, syncs the file and renames it into place. ReadHeader checks the file's
 * first bytes, its integrity and its header row, and CopyBackupInto copies a backup's pages into a
 * database file, drops the header table and sets the file's identifiers. TableRowCounts and
 * FileReader read real and numbered tables; FileWriter writes rows inside one IMMEDIATE
 * transaction that only commit() ends. Every connection is a BackupHandle, closed when it goes out
 * of scope.
 */
#include "ServerBackup.h"

#include "NumberedTables.h"
#include "SqliteDatabase.h"
#include "TextCollation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace ServerBackupFiles {

// One plain SQLite handle, closed on every path.
class BackupHandle {
public:
    // NOMUTEX is always added to the caller's flags. On failure the message comes from the handle
    // if one was made, or else from the result code, and the handle is closed here, because the
    // destructor does not run when a constructor throws.
    BackupHandle(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            const QString reason = m_handle ? SqliteMessage(m_handle) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(m_handle);
            m_handle = nullptr;
            throw DatabaseError(u"The file \""_s + path + u"\" cannot be opened: "_s + reason + u'.');
        }
        // Extended result codes, the same busy wait as SqliteDatabase uses, and the program's text
        // collation are set up, so that schemas declaring that collation can be used through this
        // handle.
        sqlite3_extended_result_codes(m_handle, 1);
        sqlite3_busy_timeout(m_handle, SqliteDatabase::BusyTimeoutMs);
        TextCollation::registerOn(m_handle);
    }
    // sqlite3_close_v2 on a null handle does nothing, so a handle already closed by close() is not
    // closed twice.
    ~BackupHandle() { sqlite3_close_v2(m_handle); }
    BackupHandle(const BackupHandle &) = delete;
    BackupHandle &operator=(const BackupHandle &) = delete;

    sqlite3 *get() const { return m_handle; }

    void run(const QString &sql)
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(error);
            throw DatabaseError(message);
        }
    }

    // The rows of a query, each value as SQLite gives it.
    QList<QList<QVariant>> rows(const QString &sql, const QList<QVariant> &values = {})
    {
        SqliteStatement statement;
        int rc = statement.prepare(m_handle, sql);
        // Values are bound to ?1, ?2, … in list order, and binding stops at the first failure.
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
            rc = statement.bind(i + 1, values[i]);
        if (rc != SQLITE_OK)
            throw DatabaseError(SqliteMessage(m_handle));
        QList<QList<QVariant>> result;
        // Rows are read until SQLite reports no more; each value is converted by
        // SqliteStatement::columnValue.
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            QList<QVariant> row;
            for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
                row.append(statement.columnValue(c));
            result.append(row);
        }
        // Any end other than DONE throws, and the rows already read are dropped.
        if (rc != SQLITE_DONE)
            throw DatabaseError(SqliteMessage(m_handle));
        return result;
    }

    // The result is ignored: this runs from FileWriter's destructor, where nothing should throw
    // and no transaction may be open.
    void tryRollback() { sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr); }

    // Unlike the destructor, this reports a failed close as DatabaseError, so callers learn before
    // using the file that it was not closed cleanly. The handle is cleared only on success.
    void close()
    {
        const int rc = sqlite3_close(m_handle);
        if (rc != SQLITE_OK)
            throw DatabaseError(SqliteMessage(m_handle));
        m_handle = nullptr;
    }

private:
    sqlite3 *m_handle = nullptr;
};

} // namespace ServerBackupFiles

using ServerBackupFiles::BackupHandle;

namespace {

// The SQLite database header is the file's first 100 bytes.
constexpr qint64 SqliteHeaderSize = 100;

// Copies every page of `from` into `to` within one read transaction of
// `from`: the copy is the database as it was at one moment.
void copyPages(sqlite3 *from, sqlite3 *to)
{
    // Copies the "main" database of one handle into the other; an init failure is reported on the
    // destination handle.
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw DatabaseError(SqliteMessage(to));
    // -1 copies every remaining page in a single step, so the whole copy is made under one read of
    // the source.
    const int stepped = sqlite3_backup_step(backup, -1);
    // finish runs even when the step failed, to free the backup object; its own result is checked
    // after the step's.
    const int finished = sqlite3_backup_finish(backup);
    // BUSY or LOCKED means another connection held a lock the copy needed.
    if (stepped != SQLITE_DONE)
        throw DatabaseError(stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED
                                ? u"The database is locked by another program copy."_s
                                : QString::fromUtf8(sqlite3_errstr(stepped)) + u" ("_s + SqliteMessage(to) + u')');
    if (finished != SQLITE_OK)
        throw DatabaseError(SqliteMessage(to));
}

// Writes what the file holds to the disk; throws DatabaseError.
void syncFile(const QString &path)
{
    // A read-only descriptor is enough for fsync to flush the file's data.
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && fsync(descriptor) == 0;
    // Closed whether or not fsync succeeded.
    if (descriptor >= 0)
        close(descriptor);
    if (!synced)
        throw DatabaseError(u"The file \""_s + path + u"\" cannot be written to the disk."_s);
}

void syncFolder(const QString &folder)
{
    // Syncing the folder makes the rename durable. Failure is ignored here, because the file
    // already has its name.
    const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Removes a temporary file and its journal unless kept.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path)
        : m_path(std::move(path))
    {
    }
    ~TemporaryFile()
    {
        if (m_keep)
            return;
        // Removes the file and the journal, WAL and shared-memory files SQLite may leave next to
        // it.
        for (const QString &suffix : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(m_path + suffix);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const QString &path() const { return m_path; }
    // Called once the file has been renamed, so the destructor does not remove files under the
    // temporary name.
    void keep() { m_keep = true; }

private:
    QString m_path;
    bool m_keep = false;
};

QString quoted(const QString &name)
{
    // Doubles every embedded quote: my"t becomes "my""t".
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

qint32 bigEndian32(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
    // Reads four bytes big-endian, the order the SQLite header uses.
    return qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
}

using Reason = ServerBackup::RefusedFile::Reason;

// Chooses the message's opening from the reason and always throws RefusedFile carrying both the
// reason and the message.
[[noreturn]] void refuse(Reason reason, const QString &file, const QString &why)
{
    QString message;
    switch (reason) {
    case Reason::Missing:
        message = u"The file \""_s + file + u"\" cannot be read: "_s + why;
        break;
    case Reason::Foreign:
        message = u"The file \""_s + file + u"\" is not a Kalvora backup: "_s + why;
        break;
    case Reason::Damaged:
        message = u"The backup file \""_s + file + u"\" is damaged: "_s + why;
        break;
    case Reason::Truncated:
        message = u"The backup file \""_s + file + u"\" is incomplete: "_s + why;
        break;
    }
    throw ServerBackup::RefusedFile(reason, message);
}

// The checks that need only the file's first bytes.
void checkFileHeader(const QString &backupFile)
{
    QFile file(backupFile);
    // A missing file and an unreadable one are both reported as Missing, each with its own
    // wording.
    if (!file.exists())
        refuse(Reason::Missing, backupFile, u"there is no such file."_s);
    if (!file.open(QIODevice::ReadOnly))
        refuse(Reason::Missing, backupFile, file.errorString() + u'.');
    const QByteArray header = file.read(SqliteHeaderSize);
    // Fewer than 100 bytes, or a different 16-byte SQLite magic string, means the file is not a
    // database.
    if (header.size() < SqliteHeaderSize || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        refuse(Reason::Foreign, backupFile, u"it is no database file."_s);
    // Offset 68 holds the application id, which must be SqliteDatabase's.
    if (bigEndian32(header, 68) != SqliteDatabase::DatabaseApplicationId)
        refuse(Reason::Foreign, backupFile, u"another program made this database file."_s);
    // The page size is at offsets 16–17, big-endian; the value 1 stands for 65536.
    int pageSize = (uchar(header[16]) << 8) | uchar(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    // The page count at offset 28 is unsigned: 250 pages of 4096 bytes expect 1,024,000 bytes, so
    // a 900,000-byte file is refused as truncated.
    const qint64 pages = quint32(bigEndian32(header, 28));
    const qint64 expected = pages * pageSize;
    // The check runs only with a page size of at least 512 and a nonzero page count, so a header
    // with no count is not refused here.
    if (pageSize >= 512 && pages > 0 && file.size() < expected)
        refuse(Reason::Truncated, backupFile,
               u"it ends after %1 of its %2 bytes. It was cut short while it was written or copied."_s
                   .arg(file.size())
                   .arg(expected));
}

} // namespace

namespace ServerBackup {

void BackUpFile(const QString &sourceFile, const QString &backupFile, const Header &header)
{
    // Both a missing folder and a target that is itself a folder are refused before anything is
    // written.
    const QFileInfo target(backupFile);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DatabaseError(u"The folder \""_s + folder + u"\" does not exist."_s);
    if (target.isDir())
        throw DatabaseError(u"\""_s + backupFile + u"\" is a folder."_s);
    // A hidden name with a random hex suffix, so backups running at the same time in one folder do
    // not collide, and a failed backup leaves nothing under the target's name.
    TemporaryFile temporary(folder + u"/."_s + target.fileName() + u".partial-"_s
                            + QString::number(QRandomGenerator::global()->generate(), 16));
    try {
        BackupHandle source(sourceFile, SQLITE_OPEN_READWRITE);
        // Closing it must not take the file's exclusive lock to checkpoint:
        // the program copies writing meanwhile would find it busy.
        sqlite3_db_config(source.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        BackupHandle copy(temporary.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A DELETE journal and no syncing while the copy is written: a crash leaves only the
        // temporary file, and syncFile later writes the finished file out whole.
        copy.run(u"PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF"_s);
        copyPages(source.get(), copy.get());
        // One file, readable without its journal companions.
        copy.run(u"PRAGMA journal_mode = DELETE"_s);
        // Created after the page copy, because the copy replaces everything in the destination,
        // including a table made before it.
        copy.run(u"CREATE TABLE "_s + HeaderTable
                 + u" (format INTEGER NOT NULL, program_version TEXT NOT NULL, source_backend TEXT NOT NULL, "
                   "source_database TEXT NOT NULL, taken_at TEXT NOT NULL)"_s);
        // rows() serves here for an INSERT: it steps until DONE and returns an empty list. The
        // five values are bound as ?1 to ?5.
        copy.rows(u"INSERT INTO "_s + HeaderTable + u" VALUES (?1, ?2, ?3, ?4, ?5)"_s,
                  {qint64(FormatVersion), header.programVersion, header.sourceBackend, header.sourceDatabase,
                   header.takenAt});
        // Closing is checked, so a close that fails stops the backup before it is synced and
        // renamed.
        copy.close();
    } catch (const DatabaseError &error) {
        throw DatabaseError(u"The backup could not be written to \""_s + backupFile + u"\": "_s + error.message()
                            + u" No file was written under that name."_s);
    }
    // A failed sync gets the same message as a failed write, and the temporary file is removed all
    // the same.
    try {
        syncFile(temporary.path());
    } catch (const DatabaseError &error) {
        throw DatabaseError(u"The backup could not be written to \""_s + backupFile + u"\": "_s + error.message()
                            + u" No file was written under that name."_s);
    }
    // std::rename replaces an existing file of that name in one step, so the target holds either
    // the old file or the finished backup.
    if (std::rename(QFile::encodeName(temporary.path()).constData(), QFile::encodeName(backupFile).constData()) != 0)
        throw DatabaseError(u"The backup could not be given the name \""_s + backupFile + u"\": "_s
                            + QString::fromLocal8Bit(strerror(errno)) + u'.');
    temporary.keep();
    syncFolder(folder);
}

// The checks go from cheap to costly: the first bytes, then integrity, then the header row.
Header ReadHeader(const QString &backupFile)
{
    checkFileHeader(backupFile);
    // Held in an optional, so the handle opened inside the try can still be used after it.
    std::optional<BackupHandle> file;
    try {
        file.emplace(backupFile, SQLITE_OPEN_READONLY);
        // integrity_check(1) reports at most one problem; its first row reads "ok" when there is
        // none.
        const QList<QList<QVariant>> check = file->rows(u"PRAGMA integrity_check(1)"_s);
        if (check.isEmpty() || check.first().first().toString() != u"ok"_s)
            refuse(Reason::Damaged, backupFile,
                   (check.isEmpty() ? QString() : check.first().first().toString()) + u'.');
    } catch (const RefusedFile &) {
        // The Damaged refusal raised above is passed on unchanged.
        throw;
    } catch (const DatabaseError &error) {
        refuse(Reason::Damaged, backupFile, error.message());
    }
    QList<QList<QVariant>> rows;
    try {
        // A database without the header table fails at this query and is refused as Foreign.
        rows = file->rows(u"SELECT format, program_version, source_backend, source_database, taken_at FROM "_s
                          + HeaderTable);
    } catch (const DatabaseError &) {
        refuse(Reason::Foreign, backupFile, u"it is a database, not a backup of one."_s);
    }
    // No header row, or more than one, is reported as Damaged.
    if (rows.size() != 1)
        refuse(Reason::Damaged, backupFile, u"its header row is missing."_s);
    const QList<QVariant> &row = rows.first();
    // Only a newer format is refused, and the message names the program version stored in the
    // file; older formats are read.
    if (row[0].toLongLong() > FormatVersion)
        refuse(Reason::Foreign, backupFile, u"a newer version of the program (%1) made it."_s.arg(row[1].toString()));
    return {row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString()};
}

// The database file must already exist, since it is opened without SQLITE_OPEN_CREATE; `token`
// becomes its user_version.
void CopyBackupInto(const QString &backupFile, const QString &databaseFile, qint32 token)
{
    BackupHandle backup(backupFile, SQLITE_OPEN_READONLY);
    BackupHandle database(databaseFile, SQLITE_OPEN_READWRITE);
    // The new file is this handle's alone until it gets its name.
    database.run(u"PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF"_s);
    copyPages(backup.get(), database.get());
    // Drops the header table, so the restored database holds only its own tables.
    database.run(u"DROP TABLE "_s + HeaderTable);
    // Restores the application id that ReadHeader checks, writes the token, and switches to WAL
    // last, after all the writes made with the DELETE journal.
    database.run(u"PRAGMA application_id = "_s + QString::number(SqliteDatabase::DatabaseApplicationId)
                 + u"; PRAGMA user_version = "_s + QString::number(token) + u"; PRAGMA journal_mode = WAL"_s);
    database.close();
    // Synced after close, so every page is on disk before the caller uses the file.
    syncFile(databaseFile);
}

// Real tables come first, in the order they were created (sqlite_schema rowid), leaving out kv_
// and sqlite_ tables. Then, for each stem, comes every registered number in ascending order.
QList<std::pair<QString, qint64>> TableRowCounts(const QString &databaseFile)
{
    BackupHandle file(databaseFile, SQLITE_OPEN_READONLY);
    QList<std::pair<QString, qint64>> counts;
    const auto tables = file.rows(u"SELECT name FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 3) <> 'kv_' "
                                  "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"_s);
    for (const QList<QVariant> &table : tables) {
        const QString name = table.first().toString();
        // One count query per table; the name is quoted, so any table name is counted.
        counts.append({name, file.rows(u"SELECT count(*) FROM "_s + quoted(name)).first().first().toLongLong()});
    }
    for (const QString &stem : NumberedTables::stems()) {
        const QString registry = NumberedTables::registryTable(stem);
        // A stem without a registry table has no numbered tables in this file.
        if (file.rows(u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"_s, {registry}).isEmpty())
            continue;
        // The subquery counts each registered number's rows, so a registered number without rows
        // counts 0, and rows whose number is not registered are never counted. Names are rebuilt
        // as stem plus number, e.g. "OrderDetails17".
        const auto numbered = file.rows(
            u"SELECT r.%1, (SELECT count(*) FROM %2 l WHERE l.%3 = r.%1) FROM %4 r ORDER BY r.%1"_s.arg(
                quoted(NumberedTables::RegistryNumberColumn), quoted(NumberedTables::rowsTable(stem)),
                quoted(NumberedTables::NumberColumn), quoted(registry)));
        for (const QList<QVariant> &row : numbered)
            counts.append({stem + QString::number(row[0].toLongLong()), row[1].toLongLong()});
    }
    return counts;
}

// Holds the read-only connection behind FileReader's pointer; it is defined here, where
// BackupHandle is known.
struct FileReader::Handle {
    explicit Handle(const QString &file)
        : database(file, SQLITE_OPEN_READONLY)
    {
    }
    BackupHandle database;
};

namespace {

// Like BackupHandle::rows, but also records the column names SQLite gives, in StoredRows.
StoredRows readRows(BackupHandle &database, const QString &sql, const QList<QVariant> &values = {})
{
    SqliteStatement statement;
    int rc = statement.prepare(database.get(), sql);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = statement.bind(i + 1, values[i]);
    if (rc != SQLITE_OK)
        throw DatabaseError(SqliteMessage(database.get()));
    StoredRows stored;
    const int columns = sqlite3_column_count(statement.get());
    for (int c = 0; c < columns; ++c)
        stored.columns.append(QString::fromUtf8(sqlite3_column_name(statement.get(), c)));
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(statement.columnValue(c));
        stored.rows.append(row);
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(SqliteMessage(database.get()));
    return stored;
}

// Matches the exact name in the schema; views and indexes do not count.
bool tableExists(BackupHandle &database, const QString &table)
{
    return !database.rows(u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"_s, {table}).isEmpty();
}

} // namespace

FileReader::FileReader(const QString &databaseFile)
    : m_handle(std::make_unique<Handle>(databaseFile))
{
}

// Defaulted here, where Handle is a complete type, so the unique_ptr can destroy it.
FileReader::~FileReader() = default;

// SELECT * gives the columns in stored order; the name is quoted.
StoredRows FileReader::realTable(const QString &table)
{
    return readRows(m_handle->database, u"SELECT * FROM "_s + quoted(table));
}

// Returns an empty list when the stem's registry table is missing, and otherwise the numbers in
// ascending order.
QList<qint64> FileReader::numberedTables(const QString &stem)
{
    QList<qint64> numbers;
    const QString registry = NumberedTables::registryTable(stem);
    if (!tableExists(m_handle->database, registry))
        return numbers;
    for (const QList<QVariant> &row : m_handle->database.rows(
             u"SELECT %1 FROM %2 ORDER BY %1"_s.arg(quoted(NumberedTables::RegistryNumberColumn), quoted(registry))))
        numbers.append(row.first().toLongLong());
    return numbers;
}

// One number's rows in kv_line order, which is the order they were written; the hidden columns are
// then taken out.
StoredRows FileReader::numberedTable(const QString &stem, qint64 number)
{
    StoredRows stored = readRows(m_handle->database,
                                 u"SELECT * FROM %1 WHERE %2 = ?1 ORDER BY %3"_s.arg(
                                     quoted(NumberedTables::rowsTable(stem)), quoted(NumberedTables::NumberColumn),
                                     quoted(NumberedTables::LineColumn)),
                                 {number});
    // Goes from the last column to the first, so removeAt does not shift the indexes still to be
    // visited.
    for (qsizetype c = stored.columns.size() - 1; c >= 0; --c) {
        if (!NumberedTables::isHiddenColumn(stored.columns[c]))
            continue;
        stored.columns.removeAt(c);
        for (QList<QVariant> &row : stored.rows)
            row.removeAt(c);
    }
    return stored;
}

QHash<QString, qint64> FileReader::identityLastValues()
{
    QHash<QString, qint64> values;
    // SQLite creates sqlite_sequence only with the first AUTOINCREMENT table; without it the hash
    // is empty.
    if (!tableExists(m_handle->database, u"sqlite_sequence"_s))
        return values;
    for (const QList<QVariant> &row : m_handle->database.rows(u"SELECT name, seq FROM sqlite_sequence"_s))
        values.insert(row[0].toString(), row[1].toLongLong());
    return values;
}

struct FileWriter::Handle {
    explicit Handle(const QString &file)
        : database(file, SQLITE_OPEN_READWRITE)
    {
    }
    BackupHandle database;
    // True from BEGIN until a successful COMMIT; the destructor rolls back while it is set.
    bool open = false;
};

namespace {

// `leading` values are bound before each row's values, so `columns` must name their columns first.
void insertRows(BackupHandle &database, const QString &table, const QStringList &columns,
                const QList<QVariant> &leading, const QList<QList<QVariant>> &rows)
{
    QStringList names;
    QStringList placeholders;
    for (const QString &column : columns) {
        names.append(quoted(column));
        // One placeholder per column: three columns give ?1, ?2, ?3.
        placeholders.append(u'?' + QString::number(placeholders.size() + 1));
    }
    SqliteStatement statement;
    if (statement.prepare(database.get(), u"INSERT INTO "_s + quoted(table) + u" ("_s + names.join(u", "_s)
                                              + u") VALUES ("_s + placeholders.join(u", "_s) + u')')
        != SQLITE_OK)
        throw DatabaseError(SqliteMessage(database.get()));
    for (const QList<QVariant> &row : rows) {
        // Prepared once and reset before each row, so every row uses the same statement.
        sqlite3_reset(statement.get());
        int position = 1;
        int rc = SQLITE_OK;
        // After the first failed bind, rc keeps that failure and the remaining binds are skipped.
        for (const QVariant &value : leading)
            rc = rc == SQLITE_OK ? statement.bind(position++, value) : rc;
        for (const QVariant &value : row)
            rc = rc == SQLITE_OK ? statement.bind(position++, value) : rc;
        if (rc != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_DONE)
            throw DatabaseError(u"The rows of the table \""_s + table + u"\" cannot be written: "_s
                                + SqliteMessage(database.get()));
    }
}

} // namespace

FileWriter::FileWriter(const QString &databaseFile)
    : m_handle(std::make_unique<Handle>(databaseFile))
{
    // IMMEDIATE takes the write lock at the start, so a busy file fails here and not halfway
    // through the rows.
    m_handle->database.run(u"BEGIN IMMEDIATE"_s);
    m_handle->open = true;
}

FileWriter::~FileWriter()
{
    // Reached when commit() never ran or its COMMIT threw; either way nothing written is kept.
    if (m_handle->open)
        m_handle->database.tryRollback();
}

void FileWriter::addRows(const QString &table, const StoredRows &rows)
{
    insertRows(m_handle->database, table, rows.columns, {}, rows.rows);
}

void FileWriter::addNumberedRows(const QString &stem, qint64 number, const StoredRows &rows)
{
    // The number is bound as the first value: row (a, b) for number 17 inserts (kv_number, a, b) =
    // (17, a, b).
    insertRows(m_handle->database, NumberedTables::rowsTable(stem),
               QStringList{NumberedTables::NumberColumn} + rows.columns, {number}, rows.rows);
}

void FileWriter::setIdentityLastValue(const QString &table, qint64 lastValue)
{
    // sqlite_sequence has no unique constraint on name, so the old row is deleted before the new
    // one is inserted.
    m_handle->database.rows(u"DELETE FROM sqlite_sequence WHERE name = ?1"_s, {table});
    m_handle->database.rows(u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s, {table, lastValue});
}

void FileWriter::commit()
{
    // open is cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    m_handle->database.run(u"COMMIT"_s);
    m_handle->open = false;
}

} // namespace ServerBackup
