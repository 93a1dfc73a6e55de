#include "TableSchema.h"

#include "CreateTableTranslator.h"
#include "NumberedTables.h"
#include "ServerErrors.h"
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <QHash>
#include <QMutex>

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
    if (!schema.exists())
        return {};
    if (schema.isNumbered()) {
        const NumberedTables::NumberedName numbered = NumberedTables::parse(table);
        if (!IsNumberedTableMade(database, schema.rowsTable, NumberedTables::registryTable(numbered.stem),
                                 schema.number))
            return {};
    }
    return table;
}

bool RealTableExists(SqliteDatabase &database, const QString &table)
{
    const QByteArray name = table.toUtf8();
    return sqlite3_table_column_metadata(database.handle(), "main", name.constData(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

bool IsNumberedTableMade(SqliteDatabase &database, const QString &, const QString &registryTable, qint64 number)
{
    SqliteStatement statement;
    if (statement.prepare(database.handle(), u"SELECT 1 FROM "_s + QuoteIdentifier(registryTable) + u" WHERE "_s
                                                 + NumberedTables::RegistryNumberColumn + u" = ?1"_s)
            != SQLITE_OK
        || statement.bind(1, number) != SQLITE_OK) {
        // A registry that is not there registers nothing.
        if (!RealTableExists(database, registryTable))
            return false;
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), {u"SELECT"_s, registryTable, {}, {}});
    }
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), {u"SELECT"_s, registryTable, {}, {}});
    return rc == SQLITE_ROW;
}

namespace {

TableSchema readColumns(SqliteDatabase &database, const QString &table);

// The columns of the stored tables of numbered tables, by handle, file and
// table: they never change (their tables cannot be altered), so every
// statement of a numbered table does not read them anew. Whether the
// stored table still exists is asked each time, from the schema in memory;
// when that says no, the schema is read anew (another program copy may
// have made the table since).
TableSchema storedTableColumns(SqliteDatabase &database, const QString &rows)
{
    static QMutex mutex;
    static QHash<QString, TableSchema> known;
    const QString key = QString::number(quintptr(database.handle())) + u'\n' + database.path() + u'\n' + rows;
    if (RealTableExists(database, rows)) {
        const QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    TableSchema schema = readColumns(database, rows);
    if (schema.exists()) {
        const QMutexLocker lock(&mutex);
        known.insert(key, schema);
    }
    return schema;
}

} // namespace

TableSchema ReadTableSchema(SqliteDatabase &database, const QString &table)
{
    const NumberedTables::NumberedName numbered = NumberedTables::parse(table);
    if (numbered.isNumbered() && !RealTableExists(database, table)) {
        const QString rows = NumberedTables::rowsTable(numbered.stem);
        TableSchema schema = storedTableColumns(database, rows);
        if (schema.exists()) {
            schema.name = table;
            schema.columns = NumberedTables::visibleColumns(schema.columns);
            schema.rowsTable = rows;
            schema.number = numbered.number;
            return schema;
        }
    }
    return readColumns(database, table);
}

namespace {

TableSchema readColumns(SqliteDatabase &database, const QString &table)
{
    TableSchema schema;
    schema.name = table;
    // A schema read only in part would make a statement of the table
    // translated without its identity or its columns: a failure to read
    // it ends the statement.
    const auto fail = [&] {
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), {u"SELECT"_s, table, {}, {}});
    };
    SqliteStatement statement;
    if (statement.prepare(database.handle(), u"SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"_s)
            != SQLITE_OK
        || statement.bind(1, table) != SQLITE_OK)
        fail();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        TableColumn column;
        column.name = statement.columnValue(0).toString();
        column.type = ColumnType::fromDeclared(statement.columnValue(1).toString());
        column.notNull = statement.columnValue(2).toLongLong() != 0;
        column.primaryKey = statement.columnValue(3).toLongLong() != 0;
        schema.columns.append(column);
    }
    if (rc != SQLITE_DONE)
        fail();
    return schema;
}

} // namespace
