#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class EmbeddedServer;
class SqliteDatabase;
class WriteTurns;

// The transaction of one connection: its nesting count, and for every
// database file it touched a handle of its own with an open SQLite
// transaction (begun on the first statement there).
//
// Across several files the commit is done file by file: SQLite in WAL mode
// commits each file atomically, not a group of them.
class ServerTransaction {
public:
    explicit ServerTransaction(EmbeddedServer *server);
    // Rolls back whatever is still open.
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction &) = delete;
    ServerTransaction &operator=(const ServerTransaction &) = delete;

    int count() const { return m_count; }
    bool isOpen() const { return m_count > 0; }
    // A failure ended SQLite's transaction under it: it can only be rolled back.
    bool isDoomed() const { return m_doomed; }

    void begin(const QString &name);
    // Lowers the count; at the outermost commit every file is committed.
    // Throws DatabaseError.
    void commit();
    // Undoes the work on every file and ends the transaction. Throws
    // DatabaseError for a name that is not the transaction's.
    void rollback(const QString &name);
    // Rolls back whatever is open; never throws.
    void abandon() noexcept;
    // The server is going away: rolls back and forgets it.
    void detach() noexcept;

    // The handle with the open SQLite transaction on the file.
    SqliteDatabase &handleFor(const QString &filePath);
    bool touches(const QString &filePath) const;
    // After a failing statement: SQLite ends the whole transaction on some
    // errors (a full disk, an I/O error); it can then only be rolled back.
    void noteFailure();
    // An identity given inside the transaction: a rollback must not give it
    // again (things outside the database, such as an order's folder, may
    // carry it already).
    void noteIdentity(const QString &filePath, const QString &table, qint64 identity);


private:
    struct File {
        std::shared_ptr<SqliteDatabase> handle;
        QHash<QString, qint64> identities; // highest identity given, by table name as written
        WriteTurns *turns = nullptr; // this copy's turn to write the file, held until the end
    };

    File *fileFor(const QString &filePath);
    void end() noexcept;
    static void keepIdentitiesGiven(SqliteDatabase &database, const QHash<QString, qint64> &identities) noexcept;

    EmbeddedServer *m_server;
    int m_count = 0;
    QString m_name;
    bool m_doomed = false;
    QList<File> m_files;
};
