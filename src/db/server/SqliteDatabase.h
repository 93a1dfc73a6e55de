#pragma once

#include "WriteTurns.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class StatementCache;

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite file with the server's collation and LIKE registered, a
// busy timeout (other copies of the program may hold the file) and WAL
// journalling.
class SqliteDatabase {
public:
    enum class OpenMode { ExistingOnly, CreateNew };
    // Whether another handle of this program copy holds the write lock of the
    // file that `asking` waits for.
    using LocalLockCheck = std::function<bool(const SqliteDatabase &asking)>;

    // Throws DatabaseError when the file cannot be opened, or when it does
    // not carry `applicationId` (unless that is 0) in its header: a file of
    // another program is never written.
    SqliteDatabase(const QString &path, OpenMode mode, qint32 applicationId = 0);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    sqlite3 *handle() const { return m_handle; }
    // The statements and translations this handle keeps for reuse.
    StatementCache &statementCache() { return *m_statementCache; }
    const QString &path() const { return m_path; }

    // Runs one statement as tryRun() does; throws DatabaseError in SQL
    // Server's words.
    void run(const QString &sql);
    // Runs one statement without parameters, again when another copy
    // changed the schema under it; returns SQLite's extended result code.
    int tryRun(const QString &sql);

    // A lock held by this program copy cannot be released while its single
    // thread waits for it: with a check set, the wait ends at once then.
    void setLocalLockCheck(LocalLockCheck check) { m_localLockCheck = std::move(check); }
    // Whether the last wait for a lock ended because this program copy holds it.
    bool lastLockWasLocal() const { return m_lastLockWasLocal; }
    // Whether an SQLite transaction is open on the handle.
    bool inTransaction() const;
    // The rows this handle has changed since it was opened.
    qint64 changesMade() const;
    // Whether the handle holds the file's write lock.
    bool holdsWriteLock() const;

    // The longest wait for a lock, unless a test lowers it (LockWait).
    static constexpr int BusyTimeoutMs = LockWait::DefaultLimitMs;
    // The marks in the header of the server's files ("KLVR", "KLVC").
    static constexpr qint32 DatabaseApplicationId = 0x4B4C5652;
    static constexpr qint32 CatalogueApplicationId = 0x4B4C5643;

private:
    static int busyHandler(void *database, int attempt);
    qint64 pragmaValue(const QString &pragma);
    void checkApplicationId(qint32 expected);

    sqlite3 *m_handle = nullptr;
    std::unique_ptr<StatementCache> m_statementCache;
    QString m_path;
    LocalLockCheck m_localLockCheck;
    bool m_lastLockWasLocal = false;
};

// A prepared statement, finalized on every path.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Returns the SQLite result code; the statement is null on failure.
    // Throws DatabaseError when SQLite would compile only a part of the text.
    int prepare(sqlite3 *handle, const QString &sql);
    // The same for a text made from a T-SQL statement: it may only read and
    // write the program's tables with the functions the server offers.
    // Throws DatabaseError with the reason when SQLite's authorizer refuses it.
    int prepareTranslated(sqlite3 *handle, const QString &sql);
    sqlite3_stmt *get() const { return m_statement; }
    // Hands the statement over to the caller, who finalizes it.
    sqlite3_stmt *release();
    // Binds a stored value (null, qint64, double, QString, QByteArray) at a
    // 1-based position; returns SQLite's result code. Text goes in and comes
    // out as StoredText, so it is kept exactly.
    [[nodiscard]] int bind(int position, const QVariant &value);
    [[nodiscard]] static int bind(sqlite3_stmt *statement, int position, const QVariant &value);
    QVariant columnValue(int column) const;
    static QVariant columnValue(sqlite3_stmt *statement, int column);

private:
    sqlite3_stmt *m_statement = nullptr;
};

// The text of SQLite's last error on the handle.
QString SqliteMessage(sqlite3 *handle);
