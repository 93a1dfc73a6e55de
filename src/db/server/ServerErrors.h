#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QStringList>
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

// The error for SQLite's last error on the database, in SQL Server's words
// where it has them, and never in SQLite's own. A conflict with another
// program copy that running the unit of work again can settle is marked so.
DatabaseError StatementError(SqliteDatabase &database, int resultCode, const StatementContext &context);
// Throws StatementError().
[[noreturn]] void ThrowStatementError(SqliteDatabase &database, int resultCode, const StatementContext &context);
// The words of StatementError() without a statement.
QString ServerWordsFor(SqliteDatabase &database, int resultCode);
// Why a database file could not be opened, with the system's reason.
QString OpenFailureMessage(const QString &path, int resultCode, int systemError);

// SQL Server's words for a duplicate key: 'UQ__T__a_b' for a UNIQUE key,
// 'PK__T' for the primary key, with the values of the key's columns that the
// statement wrote (when it wrote them all).
QString DuplicateKeyMessage(bool unique, const QString &table, const QStringList &columns,
                            const StatementContext &context);
// SQL Server's words for a NULL written into a NOT NULL column.
QString NotNullMessage(const QString &column, const QString &table, const StatementContext &context);

// "Database 'X' does not exist. ..." for USE of a missing database.
QString MissingDatabaseMessage(const QString &name);

QString NoBeginForCommitMessage();
QString NoBeginForRollbackMessage();
QString NoTransactionNamedMessage(const QString &name);

// The error of every statement but ROLLBACK in a transaction that a failure
// ended underneath (SQL Server's uncommittable transaction).
QString DoomedTransactionMessage();
