#include "SqliteDatabase.h"

#include "TextCollation.h"
#include "db/DatabaseError.h"

#include <QFile>

#include <iterator>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

QString SqliteMessage(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

SqliteDatabase::SqliteDatabase(const QString &path, OpenMode mode)
    : m_path(path)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray encoded = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(encoded.constData(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_handle ? SqliteMessage(m_handle) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw DatabaseError(u"Unable to open the physical file \""_s + path + u"\": "_s + reason + u'.');
    }
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_handler(m_handle, busyHandler, this);
    TextCollation::registerOn(m_handle);
    try {
        // A damaged or foreign file shows here, at the first read.
        run(u"PRAGMA foreign_keys = OFF"_s);
        run(u"SELECT count(*) FROM sqlite_schema"_s);
        run(u"PRAGMA synchronous = NORMAL"_s);
        run(u"PRAGMA cache_size = -32000"_s); // 32 MB: the schema of thousands of order tables stays in memory
    } catch (const DatabaseError &error) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw DatabaseError(u"The file \""_s + path + u"\" is not a readable database file: "_s + error.message());
    }
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_handle);
}

void SqliteDatabase::run(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

int SqliteDatabase::tryRun(const QString &sql)
{
    const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(m_handle);
}

bool SqliteDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_handle) == 0;
}

bool SqliteDatabase::holdsWriteLock() const
{
    return sqlite3_txn_state(m_handle, nullptr) == SQLITE_TXN_WRITE;
}

// Waits as SQLite's own busy timeout does (growing pauses up to
// BusyTimeoutMs in all), unless this program copy holds the lock itself.
int SqliteDatabase::busyHandler(void *database, int attempt)
{
    auto *self = static_cast<SqliteDatabase *>(database);
    if (attempt == 0)
        self->m_lastLockWasLocal = false;
    if (self->m_localLockCheck && self->m_localLockCheck(*self)) {
        self->m_lastLockWasLocal = true;
        return 0;
    }
    static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int count = int(std::size(pauses));
    int waited = 0;
    for (int i = 0; i < qMin(attempt, count); ++i)
        waited += pauses[i];
    if (attempt >= count)
        waited += (attempt - count) * pauses[count - 1];
    const int pause = qMin(attempt < count ? pauses[attempt] : pauses[count - 1], BusyTimeoutMs - waited);
    if (pause <= 0)
        return 0;
    sqlite3_sleep(pause);
    return 1;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

int SqliteStatement::prepare(sqlite3 *handle, const QString &sql)
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr);
}

int SqliteStatement::bind(int position, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(m_statement, position);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int64(m_statement, position, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(m_statement, position, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(m_statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(m_statement, position, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

QVariant SqliteStatement::columnValue(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_TEXT: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
        const int bytes = sqlite3_column_bytes16(m_statement, column);
        return QString(text, bytes / 2);
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        const int bytes = sqlite3_column_bytes(m_statement, column);
        return QByteArray(data ? data : "", bytes);
    }
    default:
        return {};
    }
}
