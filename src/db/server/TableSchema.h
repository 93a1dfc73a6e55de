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

    bool exists() const { return !columns.isEmpty(); }
    const TableColumn *column(const QString &columnName) const;
    const TableColumn *identityColumn() const;
};

// The columns of a table of the database (name compared without regard to
// case); no columns when there is no such table.
TableSchema ReadTableSchema(SqliteDatabase &database, const QString &table);

// The stored name of a table, or an empty string.
QString FindTableName(SqliteDatabase &database, const QString &table);
