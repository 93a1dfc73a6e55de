/*
 * Keeps open libpq connections between operations, keyed by login and database, along with
 * per-database caches of table schemas, real numbered table sets and a prepared mark, all guarded
 * by one mutex. take pops the most recently returned idle connection, drops it if the server
 * closed it or if it fails an empty-statement check after idling, and falls back to connect.
 * giveBack pools only healthy connections outside a transaction. Each connection's
 * prepared-statement names live in a separate process-wide map, which PostgresSessionCloser clears
 * before finishing the connection. Removed connections are closed after the pool's mutex is
 * released.
 */
#include "PostgresPool.h"

#include "PostgresWait.h"

#include "db/DatabaseError.h"
#include "db/server/ServerErrors.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A connection idle longer than this is checked before it is used again (the
// server may have been restarted meanwhile).
constexpr qint64 CheckAfterIdleMs = 5000;
// Beyond four idle connections for one login and database, giveBack closes the returned one
// instead of keeping it.
constexpr std::size_t MaximumIdlePerDatabase = 4;

// DateStyle ISO: the date and time format the values are read in. A lock
// held by another workstation is waited for, but not forever.
constexpr const char *SessionOptions = "-c DateStyle=ISO,MDY -c bytea_output=hex -c lock_timeout=10000 "
                                       "-c client_min_messages=warning";

// Whether an idle connection still reaches its server, asked with an empty
// statement. Throws when the server does not answer in time.
bool answersEmptyStatement(pg_conn *connection)
{
    // An empty query text makes the server answer PGRES_EMPTY_QUERY without doing any work, a
    // round trip that shows the connection still answers.
    PGresult *result = PostgresWait::exec(connection, QByteArray());
    const bool alive = result && PQresultStatus(result) == PGRES_EMPTY_QUERY;
    PQclear(result);
    // The result is freed before the timeout is checked. A timed-out connection is reported by
    // throwing rather than as merely dead, since take would otherwise go on to connect to a server
    // that is not answering.
    if (PostgresWait::timedOut(connection))
        throw DatabaseError(PostgresWait::timeoutMessage());
    return alive && PQstatus(connection) == CONNECTION_OK;
}

} // namespace

// Both registries are cleared before PQfinish, while the pointer still names the live connection,
// so a later connection at the same address starts with no stale entries.
void PostgresSessionCloser::operator()(pg_conn *connection) const
{
    PostgresPreparedNames::forgetConnection(connection);
    PostgresWait::forgetConnection(connection);
    PQfinish(connection);
}

namespace PostgresPreparedNames {
namespace {

// byKey maps a statement key to its name. made counts every name handed out on the connection and
// is not reset when byKey is cleared, so names stay distinct across a deallocation.
struct Names {
    QHash<QByteArray, QByteArray> byKey;
    quint64 made = 0;
};

// Never destroyed: pools closed at the program's exit still forget their
// connections' names.
QMutex &namesMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QHash<pg_conn *, Names> &namesByConnection()
{
    static auto *names = new QHash<pg_conn *, Names>;
    return *names;
}

} // namespace

QByteArray find(pg_conn *connection, const QByteArray &key)
{
    const QMutexLocker lock(&namesMutex());
    const auto names = namesByConnection().constFind(connection);
    return names == namesByConnection().constEnd() ? QByteArray() : names->byKey.value(key);
}

QByteArray add(pg_conn *connection, const QByteArray &key, bool &full)
{
    const QMutexLocker lock(&namesMutex());
    // operator[] creates the entry on first use, so a connection needs no registration before its
    // first add.
    Names &names = namesByConnection()[connection];
    // Example: with 200 names held and made at 200, the next add sets full, empties the map and
    // returns kv_s201; the caller deallocates the server's statements before preparing under that
    // name.
    full = names.byKey.size() >= Capacity;
    if (full)
        names.byKey.clear();
    const QByteArray name = "kv_s" + QByteArray::number(++names.made);
    names.byKey.insert(key, name);
    return name;
}

void forget(pg_conn *connection, const QByteArray &key)
{
    const QMutexLocker lock(&namesMutex());
    if (const auto names = namesByConnection().find(connection); names != namesByConnection().end())
        names->byKey.remove(key);
}

void forgetConnection(pg_conn *connection)
{
    const QMutexLocker lock(&namesMutex());
    namesByConnection().remove(connection);
}

} // namespace PostgresPreparedNames

PostgresPool &PostgresPool::shared()
{
    // A function-local static is built on its first call and destroyed at exit, when its
    // destructor closes every pooled connection.
    static PostgresPool pool;
    return pool;
}

PostgresPool::~PostgresPool()
{
    closeAll();
}

QString PostgresPool::keyOf(const PostgresTarget &target, const QString &database)
{
    // The newline separates login and database within the key. Every cache of the pool uses this
    // same key.
    return target.loginKey() + u'\n' + database;
}

QString ConnectionFailureMessage(const QString &libpqMessage)
{
    QString message = libpqMessage.trimmed();
    // The quoted database name is captured to reword the failure as the missing-database message.
    // Any other libpq message keeps its text, with lines joined and runs of white space collapsed.
    static const QRegularExpression missing(u"database \"([^\"]*)\" does not exist"_s);
    if (const auto match = missing.match(message); match.hasMatch())
        return MissingDatabaseMessage(match.captured(1));
    message.replace(u"\n"_s, u" "_s);
    return message.simplified();
}

PostgresSession PostgresPool::connect(const PostgresTarget &target, const QString &database)
{
    // These byte arrays live until connect returns, which keeps the constData pointers in values
    // valid while libpq reads them.
    const QByteArray host = target.host.toUtf8();
    const QByteArray port = target.port.toUtf8();
    const QByteArray user = target.user.toUtf8();
    const QByteArray password = target.password.toUtf8();
    const QByteArray dbname = database.toUtf8();
    const QByteArray timeout = QByteArray::number(target.connectTimeoutSeconds);
    // Over the network a connection whose server went away unnoticed (a
    // cable, a crashed computer) breaks off once its keepalives or the data
    // it sent go unanswered.
    const QByteArray unansweredMs = QByteArray::number(qint64(PostgresWait::answerLimit().count()));
    // Keepalives start after 10 idle seconds and are sent every 5 seconds, and the connection
    // drops after 3 go unanswered. tcp_user_timeout bounds unacknowledged sent data by the limit
    // PostgresWait applies to answers.
    std::vector<const char *> keywords{"host", "dbname", "client_encoding", "application_name", "options",
                                       "connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                       "keepalives_count", "tcp_user_timeout"};
    std::vector<const char *> values{host.constData(), dbname.constData(), "UTF8", "Kalvora", SessionOptions,
                                     timeout.constData(), "1", "10", "5", "3", unansweredMs.constData()};
    // Port, user and password are passed only when set, so libpq falls back to its own defaults
    // for the missing ones.
    if (!port.isEmpty()) {
        keywords.push_back("port");
        values.push_back(port.constData());
    }
    if (!user.isEmpty()) {
        keywords.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    // Both arrays end with a null entry, the terminator libpq's keyword/value connection calls
    // look for.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    bool timedOut = false;
    PostgresSession session(PostgresWait::connect(keywords.data(), values.data(),
                                                  std::chrono::seconds(target.connectTimeoutSeconds), timedOut));
    // The checks run in order: no connection object at all, then the login timeout, then any other
    // failed status, whose message libpq supplies.
    if (!session)
        throw DatabaseError(u"There is not enough memory to open a connection to the server."_s);
    if (timedOut)
        throw DatabaseError(u"Login timeout expired. The server "_s + target.host
                            + u" did not answer within "_s + QString::number(target.connectTimeoutSeconds)
                            + u" seconds."_s);
    if (PQstatus(session.get()) != CONNECTION_OK)
        throw DatabaseError(ConnectionFailureMessage(QString::fromUtf8(PQerrorMessage(session.get()))));
    return session;
}

PostgresSession PostgresPool::take(const PostgresTarget &target, const QString &database)
{
    const QString key = keyOf(target, database);
    // The loop runs until an idle connection proves usable or none is left. Each rejected one is
    // closed when idle goes out of scope at the end of its iteration.
    while (true) {
        Idle idle;
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_idle.find(key);
            if (it == m_idle.end() || it->second.empty())
                break;
            // The back of the list is the most recently returned connection: the one idle for the
            // shortest time, and so the likeliest to skip the check.
            idle = std::move(it->second.back());
            it->second.pop_back();
        }
        // A connection the server closed meanwhile (a restart) is known
        // without asking; one idle for a while is asked.
        if (PostgresWait::closedWhileIdle(idle.session.get()))
            continue;
        // Example: a connection returned 3 seconds ago is handed out unchecked. One returned 8
        // seconds ago costs a round trip; if that round trip throws on a timeout, the connection
        // is closed during unwinding.
        if (idle.since.elapsed() < CheckAfterIdleMs || answersEmptyStatement(idle.session.get()))
            return std::move(idle.session);
    }
    // This is reached with no usable idle connection. connect runs outside the mutex, so other
    // threads keep using the pool during the handshake.
    return connect(target, database);
}

void PostgresPool::giveBack(const PostgresTarget &target, const QString &database, PostgresSession session)
{
    // Only PQTRANS_IDLE connections with an OK status are pooled. Returning here lets the
    // session's deleter close a broken connection or one inside a transaction.
    if (!session || PQstatus(session.get()) != CONNECTION_OK || PQtransactionStatus(session.get()) != PQTRANS_IDLE)
        return;
    // idle is declared before the lock, so a connection turned away because the list is full is
    // closed after the mutex is released.
    Idle idle{std::move(session), {}};
    idle.since.start();
    QMutexLocker lock(&m_mutex);
    std::vector<Idle> &list = m_idle[keyOf(target, database)];
    if (list.size() < MaximumIdlePerDatabase)
        list.push_back(std::move(idle));
}

bool PostgresPool::hasIdle(const PostgresTarget &target, const QString &database) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_idle.find(keyOf(target, database));
    return it != m_idle.end() && !it->second.empty();
}

void PostgresPool::closeIdle(const PostgresTarget &target, const QString &database)
{
    // closing outlives the locked block, so the removed connections are finished after the mutex
    // is released. The database's schemas, numbered tables and prepared mark are dropped along
    // with them.
    std::vector<Idle> closing;
    {
        QMutexLocker lock(&m_mutex);
        const QString key = keyOf(target, database);
        closing = std::move(m_idle[key]);
        m_idle.erase(key);
        m_schemas.remove(key);
        // The generation is raised even when no schemas were cached for the key, so anything built
        // from earlier schemas is rebuilt.
        ++m_schemaGeneration;
        m_realNumberedTables.remove(key);
        m_prepared.remove(key);
    }
}

void PostgresPool::closeAll()
{
    // closing is declared before the lock, so it is destroyed after the lock and every connection
    // is finished with the mutex free.
    std::map<QString, std::vector<Idle>> closing;
    QMutexLocker lock(&m_mutex);
    closing.swap(m_idle);
    m_schemas.clear();
    ++m_schemaGeneration;
    m_prepared.clear();
    m_realNumberedTables.clear();
}

std::optional<TableSchema> PostgresPool::cachedSchema(const PostgresTarget &target, const QString &database,
                                                      const QString &table) const
{
    QMutexLocker lock(&m_mutex);
    // The table string is looked up exactly as given, so callers must pass the same form they used
    // when caching.
    const auto tables = m_schemas.constFind(keyOf(target, database));
    if (tables == m_schemas.constEnd())
        return std::nullopt;
    const auto schema = tables->constFind(table);
    if (schema == tables->constEnd())
        return std::nullopt;
    return *schema;
}

void PostgresPool::cacheSchema(const PostgresTarget &target, const QString &database, const QString &table,
                               const TableSchema &schema)
{
    QMutexLocker lock(&m_mutex);
    // Caching does not raise schemaGeneration; only forgetting and closing do.
    m_schemas[keyOf(target, database)].insert(table, schema);
}

void PostgresPool::forgetSchema(const PostgresTarget &target, const QString &database, const QString &table)
{
    QMutexLocker lock(&m_mutex);
    // operator[] inserts an empty table map for a key that has none. The generation rises whether
    // or not the table was cached.
    m_schemas[keyOf(target, database)].remove(table);
    ++m_schemaGeneration;
}

quint64 PostgresPool::schemaGeneration() const
{
    QMutexLocker lock(&m_mutex);
    return m_schemaGeneration;
}

std::optional<QSet<QString>> PostgresPool::realNumberedTables(const PostgresTarget &target,
                                                             const QString &database) const
{
    QMutexLocker lock(&m_mutex);
    // nullopt means never read for this database, which differs from an empty set, a read that
    // found no tables.
    const auto found = m_realNumberedTables.constFind(keyOf(target, database));
    if (found == m_realNumberedTables.constEnd())
        return std::nullopt;
    return *found;
}

void PostgresPool::setRealNumberedTables(const PostgresTarget &target, const QString &database,
                                         const QSet<QString> &tables)
{
    QMutexLocker lock(&m_mutex);
    m_realNumberedTables.insert(keyOf(target, database), tables);
}

void PostgresPool::forgetRealNumberedTables(const PostgresTarget &target, const QString &database)
{
    QMutexLocker lock(&m_mutex);
    m_realNumberedTables.remove(keyOf(target, database));
}

// The first call for a key returns false and every later one returns true, until forgetPrepared or
// a close removes the mark.
bool PostgresPool::markPrepared(const PostgresTarget &target, const QString &database)
{
    QMutexLocker lock(&m_mutex);
    const QString key = keyOf(target, database);
    if (m_prepared.contains(key))
        return true;
    m_prepared.insert(key);
    return false;
}

void PostgresPool::forgetPrepared(const PostgresTarget &target, const QString &database)
{
    QMutexLocker lock(&m_mutex);
    m_prepared.remove(keyOf(target, database));
}
