#pragma once

#include "BatchParser.h"

// A T-SQL CREATE TABLE made into SQLite's: declared types kept (so that
// results know how to render them), INT IDENTITY as an AUTOINCREMENT key
// (numbers never reused), text columns with the server's collation and a
// length check, a comma before the closing parenthesis accepted.
struct CreateTablePlan {
    QString tableName;
    QString sql;
    bool hasIdentity = false;
    qint64 identitySeed = 1;
};

CreateTablePlan TranslateCreateTable(const SqlStatement &statement);

QString QuoteIdentifier(const QString &name);
