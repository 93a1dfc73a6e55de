/*
 * Keeps SQLite handles open between operations, keyed by normalized file path, and hands them to
 * connections. `pooled` opens or reuses the shared handle of a file, checking its existence once
 * per operation through `m_filesSeenInOperation`, which each connection's `open` and `close`
 * clear. Transactions take their own handles through `takeTransactionHandle` and
 * `giveBackTransactionHandle`; `m_inTransaction` records which handles are taken, and each
 * handle's lock check reads that set. `ServerConnection` parses its connection string, makes sure
 * the instance's catalogue is open, resolves the database file, and keeps last identities with a
 * snapshot that a rollback or failed commit restores.
 */
#include "EmbeddedServer.h"

#include "BatchExecutor.h"
#include "DatabaseFiles.h"
#include "ServerInstances.h"
#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Idle handles kept per file for transactions; one covers the usual case of
// one unit of work at a time.
constexpr std::size_t MaximumIdleHandles = 2;
constexpr qsizetype MaximumMessageLength = 2047;

// Whether a path is absolute and clean already (no "." or ".." parts, no
// doubled or trailing slash), as the catalogue keeps file names.
// Absolute, and no part empty, "." or "..".
bool isCleanAbsolutePath(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    const qsizetype n = path.size();
    // Walks the parts between slashes and refuses any empty one. Example: "/a//b" meets an empty
    // part at index 3, and "/a/" meets one at its end (start 3 equals n 3). A lone "/" also fails,
    // so it goes through QFileInfo.
    for (qsizetype start = 1; start <= n;) {
        qsizetype end = start;
        while (end < n && path[end] != u'/')
            ++end;
        const qsizetype length = end - start;
        if (length == 0 || (length == 1 && path[start] == u'.')
            || (length == 2 && path[start] == u'.' && path[start + 1] == u'.'))
            return false;
        start = end + 1;
    }
    return true;
}

// One file must give one key in `m_files`, `m_cataloguePaths` and `m_filesSeenInOperation`. A path
// that is already clean is kept as written; any other, such as a relative one, is made absolute by
// QFileInfo.
QString normalized(const QString &filePath)
{
    if (isCleanAbsolutePath(filePath))
        return filePath;
    return QFileInfo(filePath).absoluteFilePath();
}

// Checks existence only (F_OK), not whether the file can be read or written.
bool fileExists(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}

// Case folding is what lets `lastIdentity(table)` ignore the case of the name.
QString foldedTableName(const QString &table)
{
    return table.toCaseFolded();
}

} // namespace

EmbeddedServer::EmbeddedServer() = default;

// Iterates a copy, so the loop does not depend on `m_connections` while connections detach. Once
// detached, a connection's `m_server` is null, so its own destructor leaves the server alone.
EmbeddedServer::~EmbeddedServer()
{
    const QSet<ServerConnection *> connections = m_connections;
    for (ServerConnection *connection : connections)
        connection->detachFromServer();
}

EmbeddedServer &EmbeddedServer::shared()
{
    static EmbeddedServer server;
    return server;
}

// Resolves and normalizes the catalogue file once per instance name, as given, and then serves it
// from the hash.
const QString &EmbeddedServer::cataloguePath(const QString &instance)
{
    auto it = m_cataloguePaths.constFind(instance);
    if (it == m_cataloguePaths.constEnd())
        it = m_cataloguePaths.insert(instance, normalized(ServerInstances::catalogueFile(instance)));
    return *it;
}

// `pooled` checks existence on its own and throws when the file is missing. The call before it
// makes the path's CatalogueAnswers check its files.
SqliteDatabase &EmbeddedServer::catalogue(const QString &instance)
{
    const QString &path = cataloguePath(instance);
    catalogueFileThere(path);
    return pooled(path, SqliteDatabase::CatalogueApplicationId);
}

// Whether the catalogue's file is there; looked for once in an operation
// (while a connection is open), and what its answers were is forgotten when
// its files changed.
bool EmbeddedServer::catalogueFileThere(const QString &path)
{
    // A path already found in this operation is answered without asking CatalogueAnswers again. A
    // failed check is not recorded, so it is repeated on the next call.
    if (m_filesSeenInOperation.contains(path))
        return true;
    auto answers = m_catalogueAnswers.find(path);
    if (answers == m_catalogueAnswers.end())
        answers = m_catalogueAnswers.insert(path, CatalogueAnswers(path));
    if (!answers->checkFiles())
        return false;
    m_filesSeenInOperation.append(path);
    return true;
}

CatalogueAnswers &EmbeddedServer::catalogueAnswers(const QString &instance)
{
    const QString &path = cataloguePath(instance);
    catalogueFileThere(path);
    // `catalogueFileThere` has just inserted the entry if it was absent, so `operator[]` finds it
    // rather than building an empty one. The shared handle's change count is passed on when that
    // handle is open.
    CatalogueAnswers &answers = m_catalogueAnswers[path];
    if (const auto file = m_files.constFind(path); file != m_files.constEnd() && file->shared)
        answers.noteOwnChanges(file->shared->changesMade());
    return answers;
}

// Opens nothing. It returns null when the instance's path was never resolved, when no handle is
// pooled, when the file is pooled under the database application id, or when the file is gone.
// `open` then creates or opens the catalogue itself.
SqliteDatabase *EmbeddedServer::catalogueIfOpen(const QString &instance)
{
    const auto path = m_cataloguePaths.constFind(instance);
    if (path == m_cataloguePaths.constEnd())
        return nullptr;
    const auto file = m_files.constFind(*path);
    if (file == m_files.constEnd() || !file->shared || file->applicationId != SqliteDatabase::CatalogueApplicationId
        || !catalogueFileThere(*path))
        return nullptr;
    return file->shared.get();
}

void EmbeddedServer::openDatabase(const QString &filePath)
{
    pooled(filePath, SqliteDatabase::DatabaseApplicationId);
}

// While the shared handle is taken by a transaction, plain statements get a spare handle instead.
// The spare is opened on first need and kept with the file's entry, so the open transaction's
// uncommitted work stays out of their reach.
SqliteDatabase &EmbeddedServer::database(const QString &filePath)
{
    SqliteDatabase &shared = pooled(filePath, SqliteDatabase::DatabaseApplicationId);
    if (!m_inTransaction.contains(&shared))
        return shared;
    PooledFile &file = m_files[shared.path()];
    if (!file.spare)
        file.spare = openHandle(shared.path(), SqliteDatabase::DatabaseApplicationId);
    return *file.spare;
}

// The lock check consults this server's taken handles, so a write blocked by another transaction
// of the same program copy fails at once instead of waiting.
std::shared_ptr<SqliteDatabase> EmbeddedServer::openHandle(const QString &path, qint32 applicationId)
{
    auto opened = std::make_shared<SqliteDatabase>(path, SqliteDatabase::OpenMode::ExistingOnly, applicationId);
    opened->setLocalLockCheck(
        [this](const SqliteDatabase &asking) { return anotherHandleHoldsWriteLock(asking); });
    if (applicationId == SqliteDatabase::CatalogueApplicationId)
        PrepareCatalogue(*opened);
    return opened;
}

// Reuses the entry only when the file exists, a shared handle is there and it was opened with the
// same application id. Any other entry is erased, along with its spare and idle handles. Example:
// a file pooled as a database and then asked for as a catalogue is reopened with the catalogue id.
SqliteDatabase &EmbeddedServer::pooled(const QString &filePath, qint32 applicationId)
{
    const QString path = normalized(filePath);
    // Within one operation a file is looked for once.
    const bool exists = m_filesSeenInOperation.contains(path) || fileExists(path);
    if (exists && !m_filesSeenInOperation.contains(path))
        m_filesSeenInOperation.append(path);
    auto it = m_files.find(path);
    if (it != m_files.end() && exists && it->shared && it->applicationId == applicationId)
        return *it->shared;
    if (it != m_files.end())
        m_files.erase(it); // the file was removed or replaced meanwhile
    if (!exists)
        throw DatabaseError(u"Unable to open the physical file \""_s + path
                            + u"\". Operating system error 2: \"The file does not exist.\""_s);
    std::shared_ptr<SqliteDatabase> opened = openHandle(path, applicationId);
    PooledFile &file = m_files[path];
    file.shared = opened;
    file.applicationId = applicationId;
    return *opened;
}

// Drops the pool's references; a handle a transaction holds stays alive through the transaction's
// own shared_ptr.
void EmbeddedServer::closeAll()
{
    m_files.clear();
}

void EmbeddedServer::closeFile(const QString &filePath)
{
    m_files.remove(normalized(filePath));
}

// Prefers the shared handle when no transaction has it, then the newest idle handle, then a fresh
// one. Example: the first transaction on a file gets the shared handle, a second opens a new
// handle, and once given back that handle waits in `idle` for a third.
std::shared_ptr<SqliteDatabase> EmbeddedServer::takeTransactionHandle(const QString &filePath)
{
    const QString path = normalized(filePath);
    openDatabase(path); // checks that the file is there
    PooledFile &file = m_files[path];
    std::vector<std::shared_ptr<SqliteDatabase>> &idle = file.idle;
    std::shared_ptr<SqliteDatabase> handle;
    if (!m_inTransaction.contains(file.shared.get())) {
        handle = file.shared;
    } else if (!idle.empty()) {
        handle = std::move(idle.back());
        idle.pop_back();
    } else {
        handle = openHandle(path, SqliteDatabase::DatabaseApplicationId);
    }
    m_inTransaction.insert(handle.get());
    return handle;
}

// A handle still in a transaction is not pooled and goes away with its last owner. The shared
// handle is never added to `idle`, since the entry holds it already. An entry removed by
// `closeFile` or `closeAll`, a full idle list (two) or a vanished file also drops the handle.
void EmbeddedServer::giveBackTransactionHandle(const std::shared_ptr<SqliteDatabase> &handle)
{
    m_inTransaction.remove(handle.get());
    if (handle->inTransaction())
        return;
    auto it = m_files.find(handle->path());
    if (it != m_files.end() && it->shared != handle && it->idle.size() < MaximumIdleHandles
        && QFileInfo::exists(handle->path()))
        it->idle.push_back(handle);
}

// Only handles taken by transactions are counted, and the asking handle is skipped.
bool EmbeddedServer::anotherHandleHoldsWriteLock(const SqliteDatabase &asking) const
{
    for (const SqliteDatabase *handle : m_inTransaction) {
        if (handle != &asking && handle->path() == asking.path() && handle->holdsWriteLock())
            return true;
    }
    return false;
}

bool EmbeddedServer::isInUseByAnotherConnection(const QString &filePath, const ServerConnection *except) const
{
    const QString path = normalized(filePath);
    for (const ServerConnection *connection : m_connections) {
        if (connection != except && connection->isOpen() && connection->uses(path))
            return true;
    }
    return false;
}

// Registers itself so the server's destructor can detach it and `isInUseByAnotherConnection` can
// see it.
ServerConnection::ServerConnection(EmbeddedServer &server)
    : m_server(&server), m_transaction(&server)
{
    server.m_connections.insert(this);
}

// Closes first so an open transaction is rolled back. It unregisters only while still attached,
// because after `detachFromServer` the server may be gone.
ServerConnection::~ServerConnection()
{
    close();
    if (m_server)
        m_server->m_connections.remove(this);
}

EmbeddedServer &ServerConnection::server() const
{
    if (!m_server)
        throw DatabaseError(u"The connection is not open."_s);
    return *m_server;
}

// After this, `server()` throws, so every later `open` or `execute` fails.
void ServerConnection::detachFromServer()
{
    close();
    m_transaction.detach();
    m_server = nullptr;
}

// Closing first rolls back a transaction left open. Clearing the seen files makes this operation
// look for its files on disk anew. The connection string is parsed again only when it differs; the
// null test covers the first open, since an empty string compares equal to a null one. `m_open` is
// set last, so any throw leaves the connection closed.
void ServerConnection::open(const QString &connectionString)
{
    close();
    EmbeddedServer &embedded = server();
    embedded.m_filesSeenInOperation.clear();
    if (m_openedConnectionString.isNull() || connectionString != m_openedConnectionString) {
        m_openedTarget = ParseConnectionString(connectionString);
        m_openedConnectionString = connectionString;
    }
    const ConnectionTarget &target = m_openedTarget;
    if (!target.local)
        throw DatabaseError(u"A network-related or instance-specific error occurred while establishing a connection "
                            "to SQL Server. The server \""_s
                            + target.host
                            + u"\" is not this computer; only this computer's own server instances can be reached. "
                              "Several computers share a database on a PostgreSQL server "
                              "(Provider=PostgreSQL;Data Source=host:port)."_s);
    SqliteDatabase *catalogue = embedded.catalogueIfOpen(target.instance);
    if (!catalogue) {
        // Only the default instance is created on demand; any other instance must exist already.
        if (target.instance.compare(QString::fromLatin1(ServerInstances::DefaultInstance), Qt::CaseInsensitive) == 0)
            ServerInstances::createInstance(target.instance);
        if (!ServerInstances::instanceExists(target.instance))
            throw DatabaseError(u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is "
                                "no server instance \""_s
                                + target.host + u'\\' + target.instance + u"\" on this computer."_s);
        catalogue = &embedded.catalogue(target.instance);
    }
    m_instance = target.instance;
    m_databaseName = u"master"_s;
    m_databaseFile.clear();
    CatalogueAnswers &answers = embedded.catalogueAnswers(m_instance);
    if (!answers.noCreations() && ClearAbandonedCreations(embedded, m_instance) && !catalogue->inTransaction())
        answers.keepNoCreations();
    // A system database as the initial catalog leaves the connection in master with no file.
    const QString catalog = target.initialCatalog.trimmed();
    if (!catalog.isEmpty() && !BatchExecutor::isSystemDatabase(catalog)) {
        const auto [name, file] = FindDatabaseFile(embedded, m_instance, catalog);
        if (file.isEmpty())
            throw DatabaseError(u"Cannot open database \""_s + catalog
                                + u"\" requested by the login. The login failed."_s);
        m_databaseName = name;
        m_databaseFile = file;
    }
    m_open = true;
}

// Identities are restored only when a transaction was open, because only then was a snapshot
// taken.
void ServerConnection::close()
{
    if (m_transaction.isOpen()) {
        m_transaction.abandon();
        restoreIdentities();
    }
    m_open = false;
    m_databaseFile.clear();
    m_databaseName.clear();
    // The next operation looks for its files anew.
    if (m_server)
        m_server->m_filesSeenInOperation.clear();
}

// A longer message is cut to `MaximumMessageLength` and rethrown with its kind kept; any other
// error is rethrown unchanged.
ResultSet ServerConnection::execute(const QString &batch, const Parameters &parameters)
{
    if (!m_open)
        throw DatabaseError(u"The connection is not open."_s);
    BatchExecutor executor(server(), *this, parameters);
    try {
        return executor.run(batch);
    } catch (const DatabaseError &error) {
        // SQL Server's messages are at most 2,047 characters long.
        if (error.message().size() > MaximumMessageLength)
            throw DatabaseError(error.message().left(MaximumMessageLength), error.kind());
        throw;
    }
}

qint64 ServerConnection::lastIdentity(const QString &table) const
{
    return m_lastIdentityByTable.value(foldedTableName(table), 0);
}

// Inside a transaction every file goes through the transaction's own handle; outside, through the
// server's shared or spare one.
SqliteDatabase &ServerConnection::databaseHandle(const QString &filePath)
{
    if (m_transaction.isOpen())
        return m_transaction.handleFor(normalized(filePath));
    return server().database(filePath);
}

bool ServerConnection::uses(const QString &filePath) const
{
    return (!m_databaseFile.isEmpty() && normalized(m_databaseFile) == filePath) || m_transaction.touches(filePath);
}

// The snapshot is taken only at the outermost BEGIN, so a rollback at any depth restores the
// values from before the whole transaction.
void ServerConnection::beginTransaction(const QString &name)
{
    if (!m_transaction.isOpen()) {
        m_identityBeforeTransaction = m_lastIdentity;
        m_identitiesBeforeTransaction = m_lastIdentityByTable;
    }
    m_transaction.begin(name);
}

void ServerConnection::commitTransaction()
{
    const bool wasOpen = m_transaction.isOpen();
    try {
        m_transaction.commit();
    } catch (const DatabaseError &) {
        // The identities are restored only when the commit ended the transaction; if it is still
        // open, its work may yet be committed or rolled back.
        if (wasOpen && !m_transaction.isOpen())
            restoreIdentities(); // the failed commit undid the work
        throw;
    }
}

void ServerConnection::rollbackTransaction(const QString &name)
{
    m_transaction.rollback(name);
    restoreIdentities();
}

// Inside a transaction the identity is also recorded with the transaction for this file.
void ServerConnection::noteIdentity(const QString &filePath, const QString &table, qint64 identity)
{
    m_lastIdentity = identity;
    m_lastIdentityByTable.insert(foldedTableName(table), identity);
    if (m_transaction.isOpen())
        m_transaction.noteIdentity(normalized(filePath), table, identity);
}

void ServerConnection::forgetIdentity(const QString &table)
{
    // The connection-wide last identity is reset too, not only that table's entry.
    m_lastIdentity = 0;
    m_lastIdentityByTable.remove(foldedTableName(table));
}

void ServerConnection::restoreIdentities()
{
    m_lastIdentity = m_identityBeforeTransaction;
    m_lastIdentityByTable = m_identitiesBeforeTransaction;
}
