#pragma once

#include "config/SettingsFile.h"
#include "db/DatabaseError.h"
#include "db/SchemaStatements.h"
#include "db/postgres/PostgresConnection.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/ServerInstances.h"
#include "PostgresTestServer.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// A fresh database with the program's tables on a server of its own: the
// embedded server (its file in a folder of the isolated home) or a
// throw-away PostgreSQL server.
class ServerTestDatabase {
public:
    // The program's default connection string on this machine.
    static QString defaultConnectionString() { return DefaultConnectionString(ComputerName()); }

    static QString dataFolder()
    {
        const QString folder = QDir::homePath() + u"/Kalvora Data"_s;
        QDir().mkpath(folder);
        return folder;
    }

    static QString uniqueName(const QString &prefix)
    {
        static int counter = 0;
        return prefix + QString::number(++counter);
    }

    explicit ServerTestDatabase(EmbeddedServer &server, bool withTables = true)
        : m_connection(std::make_unique<ServerConnection>(server)), connection(*m_connection),
          name(uniqueName(u"TestDb"_s))
    {
        create(defaultConnectionString(), withTables);
    }

    explicit ServerTestDatabase(const PostgresTestServer &server, bool withTables = true)
        : m_connection(std::make_unique<PostgresConnection>()), connection(*m_connection),
          name(uniqueName(u"TestDb"_s))
    {
        create(server.connectionString(), withTables);
    }

    // Runs the lines after "USE name;".
    ResultSet run(const QStringList &lines, const Parameters &parameters = {})
    {
        QStringList text{u"USE "_s + name + u";"_s};
        text += lines;
        return connection.execute(text.join(u"\r\n"_s), parameters);
    }

    // The message of the error the lines raise, or an empty string.
    QString errorOf(const QStringList &lines, const Parameters &parameters = {})
    {
        try {
            run(lines, parameters);
        } catch (const DatabaseError &error) {
            return error.message();
        }
        return {};
    }

    qsizetype rowCount(const QString &table)
    {
        return run({u"SELECT * FROM \""_s + table + u"\""_s}).rows.size();
    }

    QString fileName() const { return dataFolder() + u'/' + name + u".mdf"_s; }

private:
    void create(const QString &connectionString, bool withTables)
    {
        connection.open(connectionString);
        connection.execute(SchemaStatements::createDatabase(name, dataFolder() + u'/' + name + u".mdf"_s, 5)
                               .join(u"\r\n"_s),
                           {});
        if (!withTables)
            return;
        run(SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()));
        for (const auto &table : SchemaStatements::furtherTables())
            run(SchemaStatements::createTable(table));
    }

    std::unique_ptr<DatabaseConnection> m_connection;

public:
    DatabaseConnection &connection;
    QString name;
};

// The server a test program's databases live on: the embedded server, or
// (built with KALVORA_TEST_ON_POSTGRES) a throw-away PostgreSQL server, so
// that one table of cases runs on both.
#ifdef KALVORA_TEST_ON_POSTGRES
using ServerUnderTest = PostgresTestServer;
inline bool StartServerUnderTest(ServerUnderTest &server, QString &error)
{
    const bool started = server.start();
    error = server.errorText();
    return started;
}
inline constexpr bool TestingOnPostgres = true;
inline QString ConnectionStringOf(const ServerUnderTest &server)
{
    return server.connectionString();
}
// A further connection of this program copy to the server, open.
inline std::unique_ptr<DatabaseConnection> NewConnection(ServerUnderTest &server)
{
    auto connection = std::make_unique<PostgresConnection>();
    connection->open(server.connectionString());
    return connection;
}
// Drops what the program copy keeps open between operations.
inline void CloseIdleConnections(ServerUnderTest &)
{
    PostgresPool::shared().closeAll();
}
#else
using ServerUnderTest = EmbeddedServer;
inline bool StartServerUnderTest(ServerUnderTest &, QString &error)
{
    error = u"The default instance could not be made."_s;
    return EnsureDefaultInstance();
}
inline constexpr bool TestingOnPostgres = false;
inline QString ConnectionStringOf(const ServerUnderTest &)
{
    return ServerTestDatabase::defaultConnectionString();
}
inline std::unique_ptr<DatabaseConnection> NewConnection(ServerUnderTest &server)
{
    auto connection = std::make_unique<ServerConnection>(server);
    connection->open(ServerTestDatabase::defaultConnectionString());
    return connection;
}
inline void CloseIdleConnections(ServerUnderTest &server)
{
    server.closeAll();
}
#endif

// In a test that only the embedded server's files and instances concern.
#define SKIP_ON_POSTGRES()                                                                                     \
    do {                                                                                                       \
        if (TestingOnPostgres)                                                                                 \
            QSKIP("The embedded server's own files and instances.");                                          \
    } while (false)

// The index of a column of a result, its name compared without regard to
// case as the servers compare names (PostgreSQL gives them in lower case);
// -1 when there is none.
inline qsizetype columnIndex(const ResultSet &result, const QString &column)
{
    for (qsizetype i = 0; i < result.columnNames.size(); ++i) {
        if (result.columnNames[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The values of one column of a result, in order.
inline QList<QVariant> columnValues(const ResultSet &result, const QString &column)
{
    const qsizetype index = columnIndex(result, column);
    QList<QVariant> values;
    for (const auto &row : result.rows)
        values.append(row.value(index));
    return values;
}
