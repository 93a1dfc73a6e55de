#pragma once

#include "SqlTokenizer.h"

#include <QList>
#include <optional>

// One statement of a batch, its terminating ';' left off.
struct SqlStatement {
    enum Kind {
        Use,
        CreateDatabase,
        DropDatabase,
        CreateTable,
        DropTable,
        AlterTable,
        Insert,
        Update,
        Delete,
        Select,
        BeginTransaction,
        CommitTransaction,
        RollbackTransaction,
        Unsupported,
    };

    Kind kind = Unsupported;
    SqlTokens tokens;
    std::optional<SqlToken> terminator;
};

// Splits a batch into statements: at ';' and at every statement keyword
// outside parentheses, so that lines such as a DELETE followed by an INSERT
// form two statements. Checks what can be checked before anything runs
// (quotes, parentheses, a statement ending in a keyword or operator) and
// throws DatabaseError in SQL Server's words, so that a batch with a syntax
// error runs no statement at all.
QList<SqlStatement> ParseBatch(const QString &text);

// "Incorrect syntax near ..." for a token.
[[noreturn]] void ThrowSyntaxError(const SqlToken &token);
[[noreturn]] void ThrowSyntaxErrorAtEnd(const SqlStatement &statement);

// The name of a BEGIN, COMMIT or ROLLBACK TRANSACTION statement (empty for
// none); throws DatabaseError for any other form:
//   BEGIN { TRAN | TRANSACTION } [name]
//   COMMIT | ROLLBACK [ { TRAN | TRANSACTION } [name] | WORK ]
QString TransactionNameOf(const SqlStatement &statement);

// Reads an optionally schema-qualified name ("dbo"."T" or T) at index i and
// moves i past it; returns an empty string when there is no name.
QString ReadObjectName(const SqlTokens &tokens, qsizetype &i);

// The database a USE statement names; throws DatabaseError for any other form.
QString UsedDatabaseOf(const SqlStatement &statement);
// The name of CREATE DATABASE name [ON ...], checked as SQL Server checks a
// new database's name (not empty, at most 128 characters, no system name).
QString CreatedDatabaseOf(const SqlStatement &statement);
// The name of DROP DATABASE name; a system database is refused.
QString DroppedDatabaseOf(const SqlStatement &statement);
// The tables of DROP TABLE a [, b ...] as written.
QStringList DroppedTablesOf(const SqlStatement &statement);
// master, model, msdb, tempdb.
bool IsSystemDatabase(const QString &name);
