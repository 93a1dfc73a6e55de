#pragma once

#include "ColumnType.h"

#include <QList>
#include <QString>

class SqliteDatabase;

struct TableColumn {
    QString name;
    ColumnType type;
    bool notNull = false;
    bool primaryKey = false;
};

struct TableSchema {
    QString name; // as stored
    QList<TableColumn> columns;
    // A table that is a name only (see NumberedTables.h): its rows are those
    // of `rowsTable` with this number. Whether the number was made is not
    // looked up here.
    QString rowsTable;
    qint64 number = -1;
    // Only the columns' names and stored types are known, not their declared
    // types and NOT NULL (a table read without its catalogue entry).
    bool namesOnly = false;

    bool isNumbered() const { return number >= 0; }

    bool exists() const { return !columns.isEmpty(); }
    const TableColumn *column(const QString &columnName) const;
    const TableColumn *identityColumn() const;
};

// The columns of a table of the database (name compared without regard to
// case); no columns when there is no such table.
TableSchema ReadTableSchema(SqliteDatabase &database, const QString &table);

// The stored name of a table, or an empty string (also for a numbered
// table whose number was not made).
QString FindTableName(SqliteDatabase &database, const QString &table);

// Whether the numbered table was made (is in the registry of its stem).
bool IsNumberedTableMade(SqliteDatabase &database, const QString &rowsTable, const QString &registryTable,
                         qint64 number);
// Whether a real table of the name exists (schema held in memory only).
bool RealTableExists(SqliteDatabase &database, const QString &table);
