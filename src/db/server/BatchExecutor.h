#pragma once

#include "BatchParser.h"
#include "BoundValues.h"
#include "DmlTranslator.h"
#include "Parameter.h"
#include "ResultSet.h"
#include "StatementRunner.h"

#include <QHash>

#include <utility>

class EmbeddedServer;
class ServerConnection;
class SqliteDatabase;

// Runs the statements of one batch on a connection.
class BatchExecutor : private StatementRunner {
public:
    BatchExecutor(EmbeddedServer &server, ServerConnection &connection, const Parameters &parameters);

    ResultSet run(const QString &batch);

    static bool isSystemDatabase(const QString &name);

private:
    void runUse(const SqlStatement &statement) override;
    void runCreateDatabase(const SqlStatement &statement) override;
    void runDropDatabase(const SqlStatement &statement) override;
    void runTransactionStatement(const SqlStatement &statement) override;
    void runCreateTable(const SqlStatement &statement) override;
    void runDropTable(const SqlStatement &statement) override;
    void runAlterTable(const SqlStatement &statement) override;
    // The first result with columns is the batch's result.
    void runDml(const SqlStatement &statement) override;
    // False when the schema changed under the statement before it ran (and
    // this is not the last attempt): it is to be run again.
    bool runDmlOnce(const SqlStatement &statement, bool lastAttempt);
    void runMoveNumberedTables(const SqlStatement &statement) override;

    SqliteDatabase &currentDatabase(const SqlStatement &statement);

    EmbeddedServer &m_server;
    ServerConnection &m_connection;
    BoundValues m_values;
    ResultSet m_result;
};
