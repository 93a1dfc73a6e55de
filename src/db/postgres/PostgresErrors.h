#pragma once

#include "db/server/ServerErrors.h"
#include "db/server/SqlTokenizer.h"
#include "db/server/TableSchema.h"

#include <QString>
#include <QStringList>

#include <functional>

struct pg_result;
struct pg_conn;

// What PostgreSQL said about a failed statement.
struct PostgresFailure {
    QString state; // SQLSTATE
    QString message;
    QString constraint;
    QString column;
    QString table;
    bool connectionLost = false;
    bool timedOut = false; // the server did not answer in time (the connection is lost too)
};

PostgresFailure ReadFailure(const pg_result *result, pg_conn *connection);

// What the server knows of the failed statement and its database, to word
// the error as SQL Server would.
struct FailedStatement {
    StatementContext context;
    QStringList tables; // as written
    SqlTokens tokens;
    // The comment of an index (which key, which columns), empty when none.
    std::function<QString(const QString &index)> indexComment;
    // The columns of a table, none when it has none.
    std::function<TableSchema(const QString &table)> schema;
};

// The failure in SQL Server's words where it has them, else PostgreSQL's.
QString ServerMessage(const PostgresFailure &failure, const FailedStatement &statement);
