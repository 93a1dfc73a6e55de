#pragma once

#include "DatabaseConnection.h"
#include "Parameter.h"
#include "ResultSet.h"
#include "BatchParser.h"
#include "ParsedBatches.h"
#include "CatalogueAnswers.h"
#include "ServerInstances.h"
#include "ServerTransaction.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class ServerConnection;
class SqliteDatabase;

// The embedded local server of one program copy: keeps the SQLite handles of
// the instance catalogues and database files open between operations (as a
// client library pools its sessions), so that a database with thousands of
// tables is not read anew for every operation. Several copies of the program
// (several EmbeddedServer objects) may use the same files at once.
//
// Isolation of the connections of one program copy: statements outside a
// transaction share one pooled handle per file; each statement there commits
// on its own, so that handle never holds uncommitted work between statements.
// A connection that begins a transaction takes a handle of its own for every
// file it touches and keeps it until it commits or rolls back: the shared
// handle itself when no other transaction has it (so that a table created in
// the transaction does not make the shared handle read the whole schema
// again), otherwise one from a small pool of idle handles. While the shared
// handle is in a transaction, statements outside it use a spare handle.
// Other connections thus read the committed state (WAL), and never join the
// open transaction. A write that needs the lock such a handle holds fails at
// once: the single thread that would have to release it is the one waiting.
class EmbeddedServer {
public:
    EmbeddedServer();
    // Rolls back the open transactions of its connections, which stay closed.
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer &) = delete;
    EmbeddedServer &operator=(const EmbeddedServer &) = delete;

    // The server of this program copy.
    static EmbeddedServer &shared();

    // The catalogue of an existing instance.
    SqliteDatabase &catalogue(const QString &instance);
    // What the catalogue answered while its files stayed as they are.
    CatalogueAnswers &catalogueAnswers(const QString &instance);
    // The handle of an existing database file for statements outside a
    // transaction; throws DatabaseError when it is missing.
    SqliteDatabase &database(const QString &filePath);
    // Opens the file's shared handle unless it is open; throws DatabaseError
    // when the file is missing.
    void openDatabase(const QString &filePath);
    // Closes every pooled handle (handles in an open transaction stay with it).
    void closeAll();
    // Closes the pooled handles of one file.
    void closeFile(const QString &filePath);

    // A handle of the file for one transaction only; give it back when the
    // transaction has ended.
    std::shared_ptr<SqliteDatabase> takeTransactionHandle(const QString &filePath);
    void giveBackTransactionHandle(const std::shared_ptr<SqliteDatabase> &handle);

    // Whether another open connection of this server uses the file now (its
    // current database, or its open transaction touches it).
    bool isInUseByAnotherConnection(const QString &filePath, const ServerConnection *except) const;

private:
    friend class ServerConnection;

    struct PooledFile {
        std::shared_ptr<SqliteDatabase> shared;
        std::shared_ptr<SqliteDatabase> spare; // for plain statements while `shared` is in a transaction
        std::vector<std::shared_ptr<SqliteDatabase>> idle;
        qint32 applicationId = 0;
    };

    SqliteDatabase &pooled(const QString &filePath, qint32 applicationId);
    // The instance's catalogue when its handle is open and its file still
    // there; nullptr otherwise.
    SqliteDatabase *catalogueIfOpen(const QString &instance);
    const QString &cataloguePath(const QString &instance);
    bool catalogueFileThere(const QString &path);
    std::shared_ptr<SqliteDatabase> openHandle(const QString &path, qint32 applicationId);
    bool anotherHandleHoldsWriteLock(const SqliteDatabase &asking) const;

    QHash<QString, PooledFile> m_files;
    QHash<QString, QString> m_cataloguePaths; // by instance name, as given
    // Found on disk since a connection opened last (a few): an operation
    // opens a connection, so each operation looks for its files anew.
    QList<QString> m_filesSeenInOperation;
    QHash<QString, CatalogueAnswers> m_catalogueAnswers; // by catalogue path
    QSet<const SqliteDatabase *> m_inTransaction;
    QSet<ServerConnection *> m_connections;
};

// One connection to an instance of the embedded server, opened from an OLE DB
// style connection string. Executes T-SQL batches.
//
// Units of work as in SQL Server: BEGIN TRANSACTION raises the connection's
// transaction count, COMMIT lowers it and only the outermost one makes the
// work durable, ROLLBACK undoes all of it. A transaction spans batches until
// it ends; closing or destroying the connection rolls it back.
class ServerConnection : public DatabaseConnection {
public:
    explicit ServerConnection(EmbeddedServer &server = EmbeddedServer::shared());
    ~ServerConnection() override;
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Throws DatabaseError when the instance cannot be reached.
    void open(const QString &connectionString) override;
    // Rolls back an open transaction.
    void close() override;
    bool isOpen() const override { return m_open; }

    // Runs every statement of the batch in order; the values of the named
    // parameters are bound where the text names them (a parameter that the
    // text does not name is refused). Returns the first
    // result that has columns (a SELECT), else an empty one. Throws
    // DatabaseError at the first failing statement; earlier statements of
    // the batch stay done (in an open transaction: until it is rolled back).
    ResultSet execute(const QString &batch, const Parameters &parameters) override;

    // The identity given to the row of the last INSERT into a table with an
    // identity column on this connection, 0 before one.
    qint64 lastIdentity() const override { return m_lastIdentity; }
    // The identity of this connection's own last INSERT into the table (name
    // compared without regard to case), 0 when it inserted no row there. A
    // rolled-back insert counts no more.
    qint64 lastIdentity(const QString &table) const override;
    // The database the next statement runs in ("master" for none).
    QString currentDatabase() const override { return m_databaseName; }
    // The nesting depth of the open transaction (@@TRANCOUNT), 0 for none.
    int transactionCount() const override { return m_transaction.count(); }

private:
    friend class BatchExecutor;
    friend class EmbeddedServer;

    EmbeddedServer &server() const;
    // The handle the connection's statements use for a database file.
    SqliteDatabase &databaseHandle(const QString &filePath);
    bool uses(const QString &filePath) const;
    void beginTransaction(const QString &name);
    void commitTransaction();
    void rollbackTransaction(const QString &name);
    void noteIdentity(const QString &filePath, const QString &table, qint64 identity);
    // After an INSERT into the table that gave no identity.
    void forgetIdentity(const QString &table);
    void restoreIdentities();
    void detachFromServer();

    EmbeddedServer *m_server;
    bool m_open = false;
    QString m_instance;
    QString m_databaseName;
    // The connection string opened last, read: a connection is opened for
    // every operation.
    QString m_openedConnectionString;
    ConnectionTarget m_openedTarget;
    QString m_databaseFile; // empty in master
    qint64 m_lastIdentity = 0;
    QHash<QString, qint64> m_lastIdentityByTable; // by case-folded table name
    qint64 m_identityBeforeTransaction = 0;
    QHash<QString, qint64> m_identitiesBeforeTransaction;
    ServerTransaction m_transaction;
    ParsedBatches m_parsedBatches;
};
