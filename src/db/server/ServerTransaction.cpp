/*
 * Keeps one connection's nested transaction across several SQLite files. begin() and an inner
 * commit() only move a counter. handleFor() opens a dedicated handle with BEGIN on the first use
 * of each file, inside that file's write turn. Each way out (outermost commit, rollback, abandon,
 * detach, the destructor) ends in end(), which returns handles to the server and gives the turns
 * back. noteFailure() can doom the transaction so that only a rollback remains, and abandon()
 * writes the identities recorded by noteIdentity() back to sqlite_sequence.
 */
#include "ServerTransaction.h"

#include "EmbeddedServer.h"
#include "ServerErrors.h"
#include "SqliteDatabase.h"
#include "WriteTurns.h"
#include "db/DatabaseError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

ServerTransaction::ServerTransaction(EmbeddedServer *server)
    : m_server(server)
{
}

ServerTransaction::~ServerTransaction()
{
    abandon();
}

void ServerTransaction::begin(const QString &name)
{
    // Only the outermost BEGIN sets the name and clears the doomed mark. Inner ones only count.
    if (m_count == 0) {
        m_name = name;
        m_doomed = false;
    }
    ++m_count;
}

void ServerTransaction::commit()
{
    if (m_count == 0)
        throw DatabaseError(NoBeginForCommitMessage());
    // The count is left unchanged, so the caller still has to roll back.
    if (m_doomed)
        throw DatabaseError(DoomedTransactionMessage());
    // Example: after two begin() calls, the first commit() lowers the count to 1 and returns. Only
    // the second one commits the files.
    if (--m_count > 0)
        return;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        SqliteDatabase &database = *m_files[i].handle;
        const int rc = database.tryRun(u"COMMIT"_s);
        if (rc == SQLITE_OK)
            continue;
        // The files before this one are committed already; the rest is undone.
        try {
            ThrowStatementError(database, rc, {u"COMMIT"_s, {}, {}, {}});
        } catch (...) {
            abandon();
            throw;
        }
    }
    end();
}

void ServerTransaction::rollback(const QString &name)
{
    if (m_count == 0)
        throw DatabaseError(NoBeginForRollbackMessage());
    // An empty name rolls back whatever the name. A wrong name throws and changes nothing.
    if (!name.isEmpty() && name != m_name)
        throw DatabaseError(NoTransactionNamedMessage(name));
    // Ends all nesting levels at once, whatever the count.
    abandon();
}

void ServerTransaction::abandon() noexcept
{
    for (File &file : m_files) {
        // Files already committed, or whose transaction SQLite ended after a failure, get no
        // ROLLBACK. Their identities are still restored.
        if (file.handle->inTransaction())
            file.handle->tryRun(u"ROLLBACK"_s);
        keepIdentitiesGiven(*file.handle, file.identities);
    }
    end();
}

void ServerTransaction::detach() noexcept
{
    // abandon() runs while m_server is still set, so end() can give the handles back first. Later
    // calls to handleFor() then throw.
    abandon();
    m_server = nullptr;
}

void ServerTransaction::end() noexcept
{
    for (File &file : m_files) {
        // A handle is returned only once no SQLite transaction is open on it.
        if (m_server && !file.handle->inTransaction())
            m_server->giveBackTransactionHandle(file.handle);
        if (file.turns)
            file.turns->give();
    }
    m_files.clear();
    m_count = 0;
    m_name.clear();
    m_doomed = false;
}

ServerTransaction::File *ServerTransaction::fileFor(const QString &filePath)
{
    for (File &file : m_files) {
        // Matches the path exactly as the handle reports it, with no case folding.
        if (file.handle->path() == filePath)
            return &file;
    }
    return nullptr;
}

SqliteDatabase &ServerTransaction::handleFor(const QString &filePath)
{
    if (File *file = fileFor(filePath))
        return *file->handle;
    if (!m_server)
        throw DatabaseError(u"The connection is not open."_s);
    // The transaction writes in its copy's turn: begun after the other
    // copies' units of work ended, it reads what they wrote and nobody
    // writes under it until it ends.
    WriteTurns &turns = WriteTurns::of(filePath);
    // The turn is taken before the handle and BEGIN, so the transaction starts after the other
    // copies' work on this file is done.
    turns.take();
    File file{m_server->takeTransactionHandle(filePath), {}, &turns};
    const int rc = file.handle->tryRun(u"BEGIN"_s);
    // On failure the handle and the turn are given back before throwing, so the failed file is
    // never listed in m_files.
    if (rc != SQLITE_OK) {
        m_server->giveBackTransactionHandle(file.handle);
        turns.give();
        ThrowStatementError(*file.handle, rc, {u"BEGIN"_s, {}, {}, {}});
    }
    m_files.append(std::move(file));
    return *m_files.last().handle;
}

bool ServerTransaction::touches(const QString &filePath) const
{
    for (const File &file : m_files) {
        if (file.handle->path() == filePath)
            return true;
    }
    return false;
}

void ServerTransaction::noteFailure()
{
    for (const File &file : std::as_const(m_files)) {
        // The transaction is doomed as soon as any touched file has lost its SQLite transaction.
        if (!file.handle->inTransaction())
            m_doomed = true;
    }
}

void ServerTransaction::noteIdentity(const QString &filePath, const QString &table, qint64 identity)
{
    File *file = fileFor(filePath);
    // A file this transaction has not touched is ignored.
    if (!file)
        return;
    // A missing table starts at 0. Example: identities 7 then 5 leave 7.
    qint64 &highest = file->identities[table];
    highest = qMax(highest, identity);
}

// Sets the identity counters of the tables that still exist after a rollback
// back up to the numbers the transaction gave, as SQL Server never gives an
// identity twice. Best effort: when another connection holds the file's lock
// meanwhile, the numbers may be given again.
void ServerTransaction::keepIdentitiesGiven(SqliteDatabase &database, const QHash<QString, qint64> &identities) noexcept
{
    // Only raises a counter. Example: the work gave up to 12 and the rollback restored 9, so it is
    // set to 12 and the next insert gets 13.
    static const QString raise = u"UPDATE sqlite_sequence SET seq = ?2 WHERE seq < ?2 AND name IN "
                                 "(SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE)"_s;
    // For a table whose sqlite_sequence row the rollback removed. A table that no longer exists
    // matches nothing in sqlite_schema, so it gets no row.
    static const QString add = u"INSERT INTO sqlite_sequence (name, seq) SELECT s.name, ?2 FROM sqlite_schema s "
                               "WHERE s.type = 'table' AND s.name = ?1 COLLATE NOCASE "
                               "AND NOT EXISTS (SELECT 1 FROM sqlite_sequence q WHERE q.name = s.name)"_s;
    for (auto it = identities.cbegin(); it != identities.cend(); ++it) {
        for (const QString &sql : {raise, add}) {
            try {
                SqliteStatement statement;
                if (statement.prepare(database.handle(), sql) != SQLITE_OK)
                    continue;
                if (statement.bind(1, it.key()) != SQLITE_OK || statement.bind(2, it.value()) != SQLITE_OK)
                    continue;
                sqlite3_step(statement.get());
            } catch (...) {
                // Best effort, as said above.
            }
        }
    }
}
