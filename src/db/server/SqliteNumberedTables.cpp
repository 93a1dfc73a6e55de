/*
 * Keeps many numbered tables of one stem inside a single rows table, where a number column says
 * which table each row belongs to, plus a registry table that lists the numbers made so far.
 * create builds both storage tables on first use and registers the number. drop deletes a number's
 * rows and its registry entry. checkMade verifies that named numbers exist. moveRealTables copies
 * separate real tables of a stem into the shared storage and drops them. Every write runs through
 * stepOnce, so a failure throws in SQL Server's words with the given StatementContext.
 */
#include "SqliteNumberedTables.h"

#include "SqliteDatabase.h"
#include "TableSchema.h"
#include "db/DatabaseError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace SqliteNumberedTables {

namespace {

[[noreturn]] void fail(SqliteDatabase &database, const StatementContext &context)
{
    // Reads the extended code of the last failure on the handle, so it must be called right after
    // the failing SQLite call.
    ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
}

// Runs sql with values to its first step, which must end as `expected`; the
// first column of the row it stepped to, if any.
QVariant stepOnce(SqliteDatabase &database, const QString &sql, const QVariantList &values,
                  const StatementContext &context, int expected)
{
    // Values bind at 1-based positions in list order, matching ?1, ?2 and so on in sql.
    SqliteStatement statement;
    if (statement.prepare(database.handle(), sql) != SQLITE_OK)
        fail(database, context);
    for (int i = 0; i < values.size(); ++i) {
        if (statement.bind(i + 1, values[i]) != SQLITE_OK)
            fail(database, context);
    }
    // For a write, expected is SQLITE_DONE; for a count it is SQLITE_ROW. Any other step result, a
    // constraint failure included, throws.
    if (sqlite3_step(statement.get()) != expected)
        fail(database, context);
    return expected == SQLITE_ROW ? statement.columnValue(0) : QVariant();
}

void run(SqliteDatabase &database, const QString &sql, const QVariantList &values, const StatementContext &context)
{
    stepOnce(database, sql, values, context, SQLITE_DONE);
}

qint64 count(SqliteDatabase &database, const QString &sql, const QVariantList &values, const StatementContext &context)
{
    return stepOnce(database, sql, values, context, SQLITE_ROW).toLongLong();
}

QString quoted(const QString &name)
{
    return QuoteIdentifier(name);
}

void createStorage(SqliteDatabase &database, const QString &stem, const QList<ColumnDefinition> &columns,
                   const StatementContext &context)
{
    // The line column is declared INTEGER PRIMARY KEY, so it is SQLite's rowid and numbers the
    // rows in insertion order; the number column says which numbered table a row belongs to.
    const QString rows = NumberedTables::rowsTable(stem);
    QStringList parts{quoted(NumberedTables::LineColumn) + u" INTEGER PRIMARY KEY"_s,
                      quoted(NumberedTables::NumberColumn) + u" INTEGER NOT NULL"_s};
    for (const ColumnDefinition &column : columns)
        parts.append(SqliteColumnSql(column));
    run(database, u"CREATE TABLE "_s + quoted(rows) + u" ("_s + parts.join(u", "_s) + u')', {}, context);
    // Every read or delete of one numbered table filters on the number column, which this index
    // serves.
    run(database, u"CREATE INDEX "_s + quoted(rows + u"_by_number"_s) + u" ON "_s + quoted(rows) + u" ("_s
                      + quoted(NumberedTables::NumberColumn) + u')',
        {}, context);
    // The registry has one row for each made number; being the primary key, a number registered
    // twice fails the insert and throws.
    run(database, u"CREATE TABLE "_s + quoted(NumberedTables::registryTable(stem)) + u" ("_s
                      + quoted(NumberedTables::RegistryNumberColumn) + u" INTEGER PRIMARY KEY, "_s
                      + quoted(NumberedTables::RegistryIdentityColumn) + u" INTEGER NOT NULL DEFAULT 0)"_s,
        {}, context);
}

void addToRegistry(SqliteDatabase &database, const NumberedTables::NumberedName &name, const StatementContext &context)
{
    // Only the number is written, so the identity column starts at its default of 0.
    run(database, u"INSERT INTO "_s + quoted(NumberedTables::registryTable(name.stem)) + u" ("_s
                      + quoted(NumberedTables::RegistryNumberColumn) + u") VALUES (?1)"_s,
        {name.number}, context);
}

// The columns of a real table as a plain definition; empty when the table
// has more than plain columns (an identity, a key, a UNIQUE index).
QList<ColumnDefinition> plainColumnsOf(SqliteDatabase &database, const QString &table, const StatementContext &context)
{
    const TableSchema schema = ReadTableSchema(database, table);
    if (schema.isNumbered() || !schema.exists())
        return {};
    // Any index, including the automatic one behind a UNIQUE or PRIMARY KEY constraint, makes the
    // table more than plain columns.
    if (count(database, u"SELECT count(*) FROM pragma_index_list(?1)"_s, {table}, context) > 0)
        return {};
    QList<ColumnDefinition> columns;
    for (const TableColumn &column : schema.columns) {
        // A single key, identity or hidden column rules out the whole table, not just that column.
        if (column.primaryKey || column.type.identity || NumberedTables::isHiddenColumn(column.name))
            return {};
        ColumnDefinition definition;
        definition.name = column.name;
        definition.type = column.type;
        definition.notNull = column.notNull;
        columns.append(definition);
    }
    return columns;
}

QList<TableColumn> asTableColumns(const QList<ColumnDefinition> &columns)
{
    TableDefinition definition;
    definition.columns = columns;
    return NumberedTables::columnsOf(definition);
}

} // namespace

bool create(SqliteDatabase &database, const TableDefinition &definition, const NumberedTables::NumberedName &name,
            const StatementContext &context)
{
    // A definition that is not plain is never stored this way; false lets the caller make a real
    // table.
    if (!NumberedTables::isPlainDefinition(definition))
        return false;
    const TableSchema stored = ReadTableSchema(database, NumberedTables::rowsTable(name.stem));
    // The first table of a stem creates the storage from its own definition. Later ones must match
    // those stored columns, ignoring hidden ones, or they too become real tables.
    if (!stored.exists())
        createStorage(database, name.stem, definition.columns, context);
    else if (!NumberedTables::sameColumns(NumberedTables::columnsOf(definition),
                                          NumberedTables::visibleColumns(stored.columns)))
        return false;
    // Registered even when the storage already existed; the caller's check that no object has the
    // name keeps this insert from meeting a duplicate number.
    addToRegistry(database, name, context);
    return true;
}

bool drop(SqliteDatabase &database, const QString &table, const StatementContext &context)
{
    const TableSchema schema = ReadTableSchema(database, table);
    // False covers both a name that is not numbered and a number that was never made, so the
    // caller can treat the name as something else.
    if (!schema.isNumbered())
        return false;
    const NumberedTables::NumberedName name = NumberedTables::parse(table);
    const QString registry = NumberedTables::registryTable(name.stem);
    if (!IsNumberedTableMade(database, schema.rowsTable, registry, name.number))
        return false;
    // Rows are deleted before the registry entry, so within the caller's single statement the
    // number never stays registered without rows being cleared first.
    run(database, u"DELETE FROM "_s + quoted(schema.rowsTable) + u" WHERE "_s + quoted(NumberedTables::NumberColumn)
                      + u" = ?1"_s,
        {name.number}, context);
    run(database, u"DELETE FROM "_s + quoted(registry) + u" WHERE "_s + quoted(NumberedTables::RegistryNumberColumn)
                      + u" = ?1"_s,
        {name.number}, context);
    return true;
}

void checkMade(SqliteDatabase &database, const QStringList &tables)
{
    for (const QString &table : tables) {
        const NumberedTables::NumberedName name = NumberedTables::parse(table);
        if (!IsNumberedTableMade(database, NumberedTables::rowsTable(name.stem),
                                 NumberedTables::registryTable(name.stem), name.number))
            throw DatabaseError(NumberedTables::missingTableMessage(table));
    }
}

qint64 moveRealTables(SqliteDatabase &database, const QString &databaseName, const TableDefinition &model)
{
    const NumberedTables::NumberedName modelName = NumberedTables::parse(model.tableName);
    if (!modelName.isNumbered() || !NumberedTables::isPlainDefinition(model))
        throw DatabaseError(u"The table '"_s + model.tableName + u"' is no table kept with others of its kind."_s);
    const QString stem = modelName.stem;
    const QString rows = NumberedTables::rowsTable(stem);
    // Errors from creating the storage name the rows table, not the real table being moved.
    const StatementContext storageContext{u"CREATE"_s, rows, databaseName, {}};
    const TableSchema stored = ReadTableSchema(database, rows);
    // Made with the first table that moves: a database without such tables
    // keeps the tables it has.
    bool storageMade = stored.exists();
    // Columns to match candidates against: the existing storage's visible columns, or the model's
    // when the storage is still to be made.
    const QList<TableColumn> storedColumns
        = storageMade ? NumberedTables::visibleColumns(stored.columns) : NumberedTables::columnsOf(model);
    QStringList tables;
    {
        // The listing statement is finalized at the end of this block, so the full list is read
        // before the loop creates and drops tables.
        SqliteStatement list;
        if (list.prepare(database.handle(), u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE ?1 "
                                            "ORDER BY name"_s)
                != SQLITE_OK
            || list.bind(1, QString(stem + u'%')) != SQLITE_OK)
            fail(database, {u"SELECT"_s, {}, databaseName, {}});
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            tables.append(list.columnValue(0).toString());
    }
    qint64 moved = 0;
    for (const QString &table : std::as_const(tables)) {
        const NumberedTables::NumberedName name = NumberedTables::parse(table);
        // The name pattern only narrows the candidates; parse decides which names really are
        // numbered tables of some stem.
        if (!name.isNumbered())
            continue;
        const StatementContext context{u"INSERT"_s, table, databaseName, {}};
        const QList<ColumnDefinition> columns = plainColumnsOf(database, table, context);
        if (columns.isEmpty() || !NumberedTables::sameColumns(asTableColumns(columns), storedColumns))
            continue;
        // Storage is created at the first table that qualifies, from the model, so a file with no
        // movable tables gains no storage tables.
        if (!storageMade) {
            createStorage(database, stem, model.columns, storageContext);
            storageMade = true;
        }
        // A number made in the stored table already keeps the real table apart.
        if (IsNumberedTableMade(database, rows, NumberedTables::registryTable(stem), name.number))
            continue;
        QStringList names;
        for (const ColumnDefinition &column : columns)
            names.append(quoted(column.name));
        // For example, a real table with number 7 and 3 rows gives before = 3. The insert adds 3
        // rows carrying number 7, ordered by rowid so their line values keep the old order, and
        // copied must then read 3 for number 7.
        const qint64 before = count(database, u"SELECT count(*) FROM "_s + quoted(table), {}, context);
        run(database, u"INSERT INTO "_s + quoted(rows) + u" ("_s + quoted(NumberedTables::NumberColumn) + u", "_s
                          + names.join(u", "_s) + u") SELECT ?1, "_s + names.join(u", "_s) + u" FROM "_s
                          + quoted(table) + u" ORDER BY rowid"_s,
            {name.number}, context);
        const qint64 copied = count(database, u"SELECT count(*) FROM "_s + quoted(rows) + u" WHERE "_s
                                                  + quoted(NumberedTables::NumberColumn) + u" = ?1"_s,
                                    {name.number}, context);
        if (copied != before)
            throw DatabaseError(u"The rows of the table '"_s + table + u"' could not all be moved: "_s
                                + QString::number(before) + u" rows, "_s + QString::number(copied) + u" moved."_s);
        // The real table is registered and dropped only after its count matched; a mismatch throws
        // first and leaves the caller to undo the step.
        addToRegistry(database, name, context);
        run(database, u"DROP TABLE "_s + quoted(table), {}, {u"DROP"_s, table, databaseName, {}});
        ++moved;
    }
    return moved;
}

} // namespace SqliteNumberedTables
