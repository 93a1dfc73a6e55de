#pragma once

#include "BatchParser.h"
#include "BoundValues.h"
#include "DmlTranslator.h"
#include "Parameter.h"
#include "ResultSet.h"

#include <QHash>

#include <utility>

class EmbeddedServer;
class ServerConnection;
class SqliteDatabase;

// Runs the statements of one batch on a connection.
class BatchExecutor {
public:
    BatchExecutor(EmbeddedServer &server, ServerConnection &connection, const Parameters &parameters);

    ResultSet run(const QString &batch);

    static bool isSystemDatabase(const QString &name);
    // The catalogue's name and file for a database name, empty when none.
    static std::pair<QString, QString> findDatabase(EmbeddedServer &server, const QString &instance,
                                                    const QString &name);

private:
    void runUse(const SqlStatement &statement);
    void runCreateDatabase(const SqlStatement &statement);
    void runDropDatabase(const SqlStatement &statement);
    void runTransactionStatement(const SqlStatement &statement);
    void runStatement(const SqlStatement &statement, ResultSet &result);
    void runCreateTable(const SqlStatement &statement);
    void runDropTable(const SqlStatement &statement);
    void runDml(const SqlStatement &statement, ResultSet &result, bool keepRows);

    SqliteDatabase &currentDatabase(const SqlStatement &statement);

    EmbeddedServer &m_server;
    ServerConnection &m_connection;
    BoundValues m_values;
};
