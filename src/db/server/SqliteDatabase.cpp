/*
 * Wraps one SQLite connection and its prepared statements so that failures surface as
 * DatabaseError in SQL Server's words. The SqliteDatabase constructor opens the file, installs the
 * busy handler and collation, reads the schema and checks the header mark, and only then creates
 * the StatementCache. The destructor drops the cache before closing the handle. SqliteStatement
 * owns one sqlite3_stmt and refuses texts that SQLite would compile only in part.
 * prepareTranslated sets an authorizer only for the length of one prepare, and bind and
 * columnValue convert between QVariant and SQLite's storage classes.
 */
#include "SqliteDatabase.h"

#include "SqlTokenizer.h"
#include "StatementCache.h"
#include "StoredText.h"
#include "ServerErrors.h"
#include "TextCollation.h"
#include "WriteTurns.h"
#include "db/DatabaseError.h"

#include <QFile>

#include <iterator>
#include <utility>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Another program copy that changes the file's schema between SQLite's
// reading of it and its check makes SQLite give up after one more try
// ("database schema has changed"); reading the schema again settles it.
constexpr int schemaAttempts = 20;

} // namespace

QString SqliteMessage(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

SqliteDatabase::SqliteDatabase(const QString &path, OpenMode mode, qint32 applicationId)
    : m_path(path)
{
    // Without CreateNew the create flag is left out, so a file that does not exist fails to open
    // instead of being made empty.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray encoded = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(encoded.constData(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails; the system error is read from it
        // before it is closed.
        const int systemError = m_handle ? sqlite3_system_errno(m_handle) : 0;
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw DatabaseError(OpenFailureMessage(path, rc, systemError));
    }
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_handler(m_handle, busyHandler, this);
    TextCollation::registerOn(m_handle);
    try {
        // A damaged or foreign file shows here, at the first read.
        run(u"PRAGMA foreign_keys = OFF"_s);
        run(u"SELECT count(*) FROM sqlite_schema"_s);
        run(u"PRAGMA synchronous = NORMAL"_s);
        run(u"PRAGMA cache_size = -65536"_s); // 64 MB: a studio's whole file, read once, stays in memory
        run(u"PRAGMA trusted_schema = OFF"_s);
    } catch (const DatabaseError &error) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw DatabaseError(u"The file \""_s + path + u"\" is not a readable database file: "_s + error.message(),
                            error.kind());
    }
    // A throwing constructor runs no destructor, so every failure after the open must close the
    // handle itself before it rethrows.
    try {
        if (applicationId != 0)
            checkApplicationId(applicationId);
    } catch (...) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw;
    }
    // Made last, once the file has passed every check; the destructor resets it before the handle
    // closes.
    m_statementCache = std::make_unique<StatementCache>(m_handle);
}

// An integer pragma's value.
qint64 SqliteDatabase::pragmaValue(const QString &pragma)
{
    SqliteStatement statement;
    if (statement.prepare(m_handle, pragma) != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_ROW)
        throw DatabaseError(u"The file \""_s + m_path + u"\" is not a readable database file: "_s
                            + ServerWordsFor(*this, sqlite3_extended_errcode(m_handle)));
    return sqlite3_column_int64(statement.get(), 0);
}

void SqliteDatabase::checkApplicationId(qint32 expected)
{
    const qint64 found = pragmaValue(u"PRAGMA application_id"_s);
    // Catalogues made before they carried a mark have none.
    if (found == expected || (found == 0 && expected == CatalogueApplicationId))
        return;
    throw DatabaseError(u"The file \""_s + m_path
                        + u"\" is not a database file of this server: another program made it, so it is "
                          "neither read nor written."_s);
}

SqliteDatabase::~SqliteDatabase()
{
    // The cache finalizes its statements and removes its rollback hook, which both need the handle
    // still open; closing first would leave them pointing at a closed connection.
    m_statementCache.reset();
    sqlite3_close_v2(m_handle);
}

void SqliteDatabase::run(const QString &sql)
{
    const int rc = tryRun(sql);
    if (rc != SQLITE_OK)
        ThrowStatementError(*this, rc, {});
}

// The texts run here are single statements: one that SQLite gives up on
// because the schema changed did nothing yet, so it is run again.
int SqliteDatabase::tryRun(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    int rc = SQLITE_OK;
    // Only the primary code SQLITE_SCHEMA retries; any other result, success included, ends the
    // loop on the first attempt.
    for (int attempt = 0; attempt < schemaAttempts; ++attempt) {
        rc = sqlite3_exec(m_handle, text.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_SCHEMA)
            break;
    }
    // SQLITE_OK passes through unchanged; a failure returns the handle's extended code for the
    // last attempt.
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(m_handle);
}

bool SqliteDatabase::inTransaction() const
{
    // Autocommit is off exactly while an explicit transaction is open.
    return sqlite3_get_autocommit(m_handle) == 0;
}

qint64 SqliteDatabase::changesMade() const
{
    return sqlite3_total_changes64(m_handle);
}

bool SqliteDatabase::holdsWriteLock() const
{
    return sqlite3_txn_state(m_handle, nullptr) == SQLITE_TXN_WRITE;
}

// Waits as SQLite's own busy timeout does (growing pauses up to the lock
// wait limit in all), unless this program copy holds the lock itself.
int SqliteDatabase::busyHandler(void *database, int attempt)
{
    auto *self = static_cast<SqliteDatabase *>(database);
    // Attempt 0 starts a new wait, so the flag from the previous wait is cleared.
    if (attempt == 0)
        self->m_lastLockWasLocal = false;
    // Returning 0 makes SQLite give up with SQLITE_BUSY at once, because a lock held by this same
    // thread would never be released while it sleeps.
    if (self->m_localLockCheck && self->m_localLockCheck(*self)) {
        self->m_lastLockWasLocal = true;
        return 0;
    }
    static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int count = int(std::size(pauses));
    // waited is the sum of the pauses already taken. For attempt 3 that is 1+2+5 = 8 ms, and the
    // next pause is 10 ms. From attempt 12 on, every pause is 100 ms on top of the 328 ms of the
    // whole table, so attempt 14 has waited 528 ms.
    int waited = 0;
    for (int i = 0; i < qMin(attempt, count); ++i)
        waited += pauses[i];
    if (attempt >= count)
        waited += (attempt - count) * pauses[count - 1];
    // The last pause is cut so the total never passes the limit: with a limit of 500 ms, attempt
    // 13 has waited 428 ms and sleeps only 72. Once nothing is left, the wait ends with
    // SQLITE_BUSY.
    const int pause = qMin(attempt < count ? pauses[attempt] : pauses[count - 1], LockWait::limitMs() - waited);
    if (pause <= 0)
        return 0;
    LockWait::noteWaiting();
    sqlite3_sleep(pause);
    return 1;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

int SqliteStatement::prepare(sqlite3 *handle, const QString &sql)
{
    // Preparing again first drops any statement this object already held.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    const void *tail = nullptr;
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < schemaAttempts; ++attempt) {
        // The length is in bytes, two for each UTF-16 unit. tail receives the point where
        // compiling stopped.
        rc = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &m_statement, &tail);
        if (rc != SQLITE_SCHEMA)
            break;
    }
    if (rc != SQLITE_OK || !tail)
        return rc;
    // SQLite stops at a U+0000 or after the first statement; the rest would
    // never be looked at.
    const qsizetype compiled = static_cast<const ushort *>(tail) - sql.utf16();
    const QStringView rest = QStringView(sql).mid(compiled).trimmed();
    if (rest.isEmpty())
        return rc;
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    // A U+0000 in the quoted rest is shown as a space so the message text stays whole.
    throw DatabaseError(u"Incorrect syntax near '"_s + rest.left(MaximumQuotedLength).toString().replace(QChar(0), u' ')
                        + u"'."_s);
}

namespace {

// What a statement made from T-SQL may do: read every table, write the
// program's tables (not SQLite's own), and call the functions the server
// offers. The refusal's reason is kept for the error message.
struct Authorization {
    // Written by authorize() on the stack object of prepareTranslated; it is empty unless some
    // action was denied.
    QString refusal;
};

bool isOfferedFunction(const char *name)
{
    static const QStringList functions = {
        u"count"_s, u"max"_s,   u"min"_s,    u"sum"_s,   u"avg"_s,   u"total"_s,  u"ifnull"_s,  u"coalesce"_s,
        u"nullif"_s, u"abs"_s,  u"round"_s,  u"upper"_s, u"lower"_s, u"length"_s, u"kv_len"_s,  u"substr"_s,
        u"substring"_s, u"trim"_s, u"ltrim"_s, u"rtrim"_s, u"replace"_s, u"like"_s};
    // Matched without regard to case, since SQLite may pass the function name as it was written.
    return name && functions.contains(QString::fromUtf8(name), Qt::CaseInsensitive);
}

bool isSqliteTable(const char *table)
{
    // Any table whose name begins with sqlite_, in any case, counts as SQLite's own.
    return table && QByteArray(table).toLower().startsWith("sqlite_");
}

int authorize(void *context, int action, const char *first, const char *second, const char *, const char *)
{
    auto *authorization = static_cast<Authorization *>(context);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!isSqliteTable(first))
            return SQLITE_OK;
        authorization->refusal = u"Ad hoc updates to system catalogs are not allowed."_s;
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (isOfferedFunction(second))
            return SQLITE_OK;
        authorization->refusal = u"'"_s + QString::fromUtf8(second) + u"' is not a recognized built-in function name."_s;
        return SQLITE_DENY;
    default:
        authorization->refusal = u"The statement uses a feature that this server does not offer."_s;
        return SQLITE_DENY;
    }
}

} // namespace

int SqliteStatement::prepareTranslated(sqlite3 *handle, const QString &sql)
{
    Authorization authorization;
    // The Authorization lives on this stack frame, so the authorizer is removed on both the normal
    // and the throwing path; left set, it would write through a dangling pointer at the next
    // prepare on the handle.
    sqlite3_set_authorizer(handle, authorize, &authorization);
    int rc = SQLITE_OK;
    try {
        rc = prepare(handle, sql);
    } catch (...) {
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    // A refusal makes the prepare fail with SQLITE_AUTH. The recorded reason then replaces
    // SQLite's generic message, and any other failure returns its code unchanged.
    if (rc != SQLITE_OK && !authorization.refusal.isEmpty())
        throw DatabaseError(authorization.refusal);
    return rc;
}

sqlite3_stmt *SqliteStatement::release()
{
    return std::exchange(m_statement, nullptr);
}

int SqliteStatement::bind(int position, const QVariant &value)
{
    return bind(m_statement, position, value);
}

int SqliteStatement::bind(sqlite3_stmt *statement, int position, const QVariant &value)
{
    // A null or invalid QVariant binds SQL NULL.
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        // A bool is stored as 0 or 1.
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local buffers
        // die when bind returns.
        return sqlite3_bind_blob64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        // Every other type, QString included, goes through its string form and StoredText::encode
        // before binding.
        const QByteArray text = StoredText::encode(value.toString());
        return sqlite3_bind_text64(statement, position, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant SqliteStatement::columnValue(int column) const
{
    return columnValue(m_statement, column);
}

QVariant SqliteStatement::columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        // The byte count is read after the text pointer, so it matches the form SQLite converted
        // to.
        return StoredText::decode(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        // A zero-length blob comes back as a null pointer, so an empty but non-null QByteArray is
        // made instead.
        return QByteArray(data ? data : "", bytes);
    }
    default:
        // SQL NULL, and any unknown type, becomes an invalid QVariant.
        return {};
    }
}
