#pragma once

#include "PostgresConnectionString.h"
#include "db/server/TableSchema.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

struct PostgresSessionCloser {
    void operator()(pg_conn *connection) const;
};
// One open libpq connection to one database.
using PostgresSession = std::unique_ptr<pg_conn, PostgresSessionCloser>;

// The PostgreSQL connections of this program copy, kept open between
// operations (a new connection costs a handshake and a login), and what the
// program knows about each database's tables. Connections are pooled by
// login and database; a connection is only pooled when no transaction is
// open on it.
class PostgresPool {
public:
    static PostgresPool &shared();
    PostgresPool() = default;
    ~PostgresPool();
    PostgresPool(const PostgresPool &) = delete;
    PostgresPool &operator=(const PostgresPool &) = delete;

    // An open connection to `database` (PostgreSQL's name) as the target's
    // login: an idle one, checked when it has been idle for a while, or a
    // new one. Throws DatabaseError with the server's words.
    PostgresSession take(const PostgresTarget &target, const QString &database);
    void giveBack(const PostgresTarget &target, const QString &database, PostgresSession session);
    // Whether a connection of this login to the database is idle in the pool
    // (the server was reached with it a moment ago).
    bool hasIdle(const PostgresTarget &target, const QString &database) const;
    // Closes the idle connections to a database (before it is dropped).
    void closeIdle(const PostgresTarget &target, const QString &database);
    void closeAll();

    // The columns of a table as last read, by the table's name in lower case.
    std::optional<TableSchema> cachedSchema(const PostgresTarget &target, const QString &database,
                                            const QString &table) const;
    void cacheSchema(const PostgresTarget &target, const QString &database, const QString &table,
                     const TableSchema &schema);
    void forgetSchema(const PostgresTarget &target, const QString &database, const QString &table);
    // Raised whenever a remembered schema is forgotten: what was made from
    // the schemas before is to be made again.
    quint64 schemaGeneration() const;

    // The real tables of numbered names (see NumberedTables.h) in a
    // database, in lower case, as last read; nullopt when not read.
    std::optional<QSet<QString>> realNumberedTables(const PostgresTarget &target, const QString &database) const;
    void setRealNumberedTables(const PostgresTarget &target, const QString &database, const QSet<QString> &tables);
    void forgetRealNumberedTables(const PostgresTarget &target, const QString &database);

    // Whether the program's collation and functions were found in the
    // database during this run; marks it so.
    bool markPrepared(const PostgresTarget &target, const QString &database);
    void forgetPrepared(const PostgresTarget &target, const QString &database);

private:
    struct Idle {
        PostgresSession session;
        QElapsedTimer since;
    };

    static QString keyOf(const PostgresTarget &target, const QString &database);
    static PostgresSession connect(const PostgresTarget &target, const QString &database);

    mutable QMutex m_mutex;
    std::map<QString, std::vector<Idle>> m_idle;
    QHash<QString, QHash<QString, TableSchema>> m_schemas;
    QSet<QString> m_prepared;
    quint64 m_schemaGeneration = 0;
    QHash<QString, QSet<QString>> m_realNumberedTables;
};

// The named prepared statements of each open libpq connection, by the text
// and parameter types they were prepared for; a connection's names are
// forgotten when it closes. At most Capacity names a connection: beyond, the
// connection's statements are deallocated and named anew.
namespace PostgresPreparedNames {
inline constexpr int Capacity = 200;
// The name of the statement prepared for `key` on the connection, empty
// when there is none.
QByteArray find(pg_conn *connection, const QByteArray &key);
// A name for a new statement; `full` tells that the connection's
// statements must be deallocated first (the names are forgotten then).
QByteArray add(pg_conn *connection, const QByteArray &key, bool &full);
void forget(pg_conn *connection, const QByteArray &key);
void forgetConnection(pg_conn *connection);
} // namespace PostgresPreparedNames

// libpq's message of a failed connection in SQL Server's words where it has
// them ("Database 'X' does not exist..."), else as PostgreSQL wrote it.
QString ConnectionFailureMessage(const QString &libpqMessage);
