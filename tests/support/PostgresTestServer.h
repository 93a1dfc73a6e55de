#pragma once

#include <QList>
#include <QString>

// A throw-away PostgreSQL server for tests and benchmarks: its own cluster in
// a fresh folder under /tmp, made by initdb with PostgreSQL's default settings
// (superuser superUser(), UTF8, locale C.UTF-8). It listens on a unix socket
// in that folder and on 127.0.0.1 at a free port of its own, so that several
// test programs can run one each at the same time. Socket logins are trusted;
// TCP logins need a password (scram-sha-256).
//
// The server programs are PostgreSQL's own (initdb, pg_ctl, psql of the
// highest version in /usr/lib/postgresql). Run as root, the server runs as
// the user nobody, since PostgreSQL refuses to run as root.
//
//   PostgresTestServer server;
//   QVERIFY2(server.start(), qPrintable(server.errorText()));
//
// The destructor stops the server and removes its folder. The folders of
// servers whose test program died without doing so are cleaned up by the
// next start().
class PostgresTestServer {
public:
    struct SqlResult {
        bool ok = false;
        QString output;      // psql's standard output: rows unaligned, '|' between fields, no headers
        QString errorOutput; // psql's error messages
    };

    // How the server keeps its data. A test server's data dies with the test,
    // so it skips flushing to disk (the tests run much faster); a benchmark
    // measures a server as a studio would run it, with the default settings.
    enum class Durability { Throwaway, Default };

    explicit PostgresTestServer(Durability kept = Durability::Throwaway) : durability(kept) {}
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer &) = delete;
    PostgresTestServer &operator=(const PostgresTestServer &) = delete;

    // Makes the cluster and starts the server. False with the reason in
    // errorText() (the end of the server's log when it did not start).
    bool start();
    // Stops the server (fast shutdown) and removes its folder.
    void stop();

    // Restarts the server (fast shutdown: connections are ended) with its
    // settings; false with the reason in errorText().
    bool restart();
    // The server's processes: the postmaster first, then its children
    // (the connections' backends and the server's helpers).
    QList<qint64> processIds() const;

    bool isRunning() const { return running; }
    QString errorText() const { return error; }

    QString folder() const { return root; }
    QString dataDirectory() const;
    QString socketDirectory() const;
    quint16 port() const { return tcpPort; }
    static QString superUser();

    // The folder of initdb, pg_ctl and psql, or empty when no PostgreSQL
    // server is installed.
    static QString binDirectory();

    // Runs the SQL text through psql as the superuser over the socket,
    // statement by statement, stopping at the first error.
    SqlResult runSql(const QString &sql, const QString &database = QStringLiteral("postgres")) const;

    // The program's connection string to this server: over the socket as the
    // superuser (no password), or over TCP to 127.0.0.1 as the given user.
    // Empty values are left out. Values must not contain ';'.
    QString connectionString(const QString &initialCatalog = {}) const;
    QString tcpConnectionString(const QString &user, const QString &password,
                                const QString &initialCatalog = {}) const;

private:
    bool makeFolder();
    bool makeCluster();
    bool startServer();
    void fail(const QString &text);

    QString bin;
    QString root;
    quint16 tcpPort = 0;
    bool running = false;
    Durability durability = Durability::Throwaway;
    QString error;
};
