#include "TableSchema.h"

#include "SqliteDatabase.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

const TableColumn *TableSchema::column(const QString &columnName) const
{
    for (const TableColumn &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const TableColumn *TableSchema::identityColumn() const
{
    for (const TableColumn &c : columns) {
        if (c.type.identity)
            return &c;
    }
    return nullptr;
}

QString FindTableName(SqliteDatabase &database, const QString &table)
{
    // The table's columns come from the schema held in memory, so that a
    // database with thousands of tables is not scanned.
    const TableSchema schema = ReadTableSchema(database, table);
    return schema.exists() ? table : QString();
}

TableSchema ReadTableSchema(SqliteDatabase &database, const QString &table)
{
    TableSchema schema;
    schema.name = table;
    SqliteStatement statement;
    if (statement.prepare(database.handle(), u"SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"_s)
            != SQLITE_OK
        || statement.bind(1, table) != SQLITE_OK)
        return schema;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        TableColumn column;
        column.name = statement.columnValue(0).toString();
        column.type = ColumnType::fromDeclared(statement.columnValue(1).toString());
        column.notNull = statement.columnValue(2).toLongLong() != 0;
        column.primaryKey = statement.columnValue(3).toLongLong() != 0;
        schema.columns.append(column);
    }
    return schema;
}
