#pragma once

#include "BatchParser.h"
#include "ColumnType.h"

#include <QVariant>

// One column of a T-SQL CREATE TABLE.
struct ColumnDefinition {
    QString name;
    ColumnType type;
    bool notNull = false; // also set for the columns of the primary key
    bool unique = false;
    bool primaryKey = false;
    bool identity = false;
    qint64 seed = 1;
    bool hasDefault = false;
    QVariant defaultValue; // in stored form (see ColumnType)
};

// A T-SQL CREATE TABLE as read, checked as SQL Server checks it (names,
// types, one identity, one primary key, the column limit).
struct TableDefinition {
    QString tableName;
    QList<ColumnDefinition> columns;
    QStringList primaryKey; // also from a column's PRIMARY KEY
    QList<QStringList> uniqueKeys; // table constraints; column ones are in `unique`

    const ColumnDefinition *identity() const;
    bool keyIsIdentity() const;
};

TableDefinition ParseCreateTable(const SqlStatement &statement);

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

// SQLite's definition of a column that is not the identity, as a CREATE
// TABLE of the server writes it: declared type, NOT NULL, UNIQUE, DEFAULT,
// the server's collation and the length check of a text.
QString SqliteColumnSql(const ColumnDefinition &column);
