#include "EmbeddedServer.h"

#include "BatchExecutor.h"
#include "ServerInstances.h"
#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

EmbeddedServer::EmbeddedServer() = default;
EmbeddedServer::~EmbeddedServer() = default;

EmbeddedServer &EmbeddedServer::shared()
{
    static EmbeddedServer server;
    return server;
}

SqliteDatabase &EmbeddedServer::catalogue(const QString &instance)
{
    return database(ServerInstances::catalogueFile(instance));
}

SqliteDatabase &EmbeddedServer::database(const QString &filePath)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const bool exists = QFileInfo::exists(path);
    auto it = m_open.find(path);
    if (it != m_open.end() && exists)
        return **it;
    if (it != m_open.end())
        m_open.erase(it); // the file was removed or replaced meanwhile
    if (!exists)
        throw DatabaseError(u"Unable to open the physical file \""_s + path
                            + u"\". Operating system error 2: \"The file does not exist.\""_s);
    auto opened = std::make_shared<SqliteDatabase>(path, SqliteDatabase::OpenMode::ExistingOnly);
    m_open.insert(path, opened);
    return *opened;
}

void EmbeddedServer::closeAll()
{
    m_open.clear();
}

ServerConnection::ServerConnection(EmbeddedServer &server)
    : m_server(server)
{
}

ServerConnection::~ServerConnection() = default;

void ServerConnection::open(const QString &connectionString)
{
    close();
    const ConnectionTarget target = ParseConnectionString(connectionString);
    if (!target.local)
        throw DatabaseError(u"A network-related or instance-specific error occurred while establishing a connection "
                            "to SQL Server. The server \""_s
                            + target.host + u"\" is not this computer; only this computer's own server instances can be reached."_s);
    if (target.instance.compare(QString::fromLatin1(ServerInstances::DefaultInstance), Qt::CaseInsensitive) == 0)
        ServerInstances::createInstance(target.instance);
    if (!ServerInstances::instanceExists(target.instance))
        throw DatabaseError(u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is no "
                            "server instance \""_s
                            + target.host + u'\\' + target.instance + u"\" on this computer."_s);
    m_instance = target.instance;
    m_databaseName = u"master"_s;
    m_databaseFile.clear();
    m_server.catalogue(m_instance);
    const QString catalog = target.initialCatalog.trimmed();
    if (!catalog.isEmpty() && !BatchExecutor::isSystemDatabase(catalog)) {
        const auto [name, file] = BatchExecutor::findDatabase(m_server, m_instance, catalog);
        if (file.isEmpty())
            throw DatabaseError(u"Cannot open database \""_s + catalog
                                + u"\" requested by the login. The login failed."_s);
        m_databaseName = name;
        m_databaseFile = file;
    }
    m_open = true;
}

void ServerConnection::close()
{
    m_open = false;
    m_databaseFile.clear();
    m_databaseName.clear();
}

ResultSet ServerConnection::execute(const QString &batch, const Parameters &parameters)
{
    if (!m_open)
        throw DatabaseError(u"The connection is not open."_s);
    BatchExecutor executor(m_server, *this, parameters);
    return executor.run(batch);
}
