#pragma once

#include "Parameter.h"
#include "ResultSet.h"

#include <QHash>
#include <QString>

#include <memory>

class SqliteDatabase;

// The embedded local server of one program copy: keeps the SQLite handles of
// the instance catalogues and database files open between operations (as a
// client library pools its sessions), so that a database with thousands of
// tables is not read anew for every operation. Several copies of the program
// (several EmbeddedServer objects) may use the same files at once.
class EmbeddedServer {
public:
    EmbeddedServer();
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer &) = delete;
    EmbeddedServer &operator=(const EmbeddedServer &) = delete;

    // The server of this program copy.
    static EmbeddedServer &shared();

    // The catalogue of an existing instance.
    SqliteDatabase &catalogue(const QString &instance);
    // An existing database file; throws DatabaseError when it is missing.
    SqliteDatabase &database(const QString &filePath);
    // Closes every pooled handle.
    void closeAll();

private:
    QHash<QString, std::shared_ptr<SqliteDatabase>> m_open;
};

// One connection to an instance of the embedded server, opened from an OLE DB
// style connection string. Executes T-SQL batches.
class ServerConnection {
public:
    explicit ServerConnection(EmbeddedServer &server = EmbeddedServer::shared());
    ~ServerConnection();

    // Throws DatabaseError when the instance cannot be reached.
    void open(const QString &connectionString);
    void close();
    bool isOpen() const { return m_open; }

    // Runs every statement of the batch in order; the values of the named
    // parameters are bound where the text names them (a parameter that the
    // text does not name is refused). Returns the first
    // result that has columns (a SELECT), else an empty one. Throws
    // DatabaseError at the first failing statement; earlier statements of
    // the batch stay done.
    ResultSet execute(const QString &batch, const Parameters &parameters);

    // The identity given to the row of the last INSERT into a table with an
    // identity column on this connection, 0 before one.
    qint64 lastIdentity() const { return m_lastIdentity; }
    // The database the next statement runs in ("master" for none).
    QString currentDatabase() const { return m_databaseName; }

private:
    friend class BatchExecutor;

    EmbeddedServer &m_server;
    bool m_open = false;
    QString m_instance;
    QString m_databaseName;
    QString m_databaseFile; // empty in master
    qint64 m_lastIdentity = 0;
};
