#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class SqliteDatabase;

// What the server knows about a failing statement, to word the error as
// SQL Server would.
struct StatementContext {
    QString verb;         // INSERT, UPDATE, DELETE, SELECT
    QString table;
    QString databaseName;
    QList<std::pair<QString, QVariant>> columnValues; // stored values written, by column
};

// Throws DatabaseError for SQLite's last error on the database, in SQL
// Server's words where it has them.
[[noreturn]] void ThrowStatementError(SqliteDatabase &database, int resultCode, const StatementContext &context);

// The error of every statement but ROLLBACK in a transaction that a failure
// ended underneath (SQL Server's uncommittable transaction).
QString DoomedTransactionMessage();
