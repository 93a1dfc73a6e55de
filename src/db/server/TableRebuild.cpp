/*
 * Changes a table column's type by rebuilding the table. AlterColumnOfTable finds the stored table
 * and refuses columns that keys, defaults, indexes or an identity depend on. It then swaps the
 * column's definition in the stored CREATE TABLE text. Inside one StatementScope it creates
 * kvrebuild_<name> from that text and copies every row in rowid order, converting the altered
 * column. It then carries over the identity counter, drops the old table and renames the new one,
 * so a throw at any step leaves the table as it was.
 */
#include "TableRebuild.h"

#include "ServerErrors.h"
#include "SqliteDatabase.h"
#include "StatementScope.h"
#include "TableSchema.h"
#include "db/DatabaseError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct StoredTable {
    QString name; // as stored
    QString sql;  // SQLite's CREATE TABLE
};

// Looks the table up by name regardless of letter case and returns the stored spelling. Any step
// result other than a row gives an empty name, which AlterColumnOfTable reports as a missing
// table.
StoredTable storedTable(SqliteDatabase &database, const QString &table)
{
    SqliteStatement statement;
    if (statement.prepare(database.handle(),
                          u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"_s)
            != SQLITE_OK
        || statement.bind(1, table) != SQLITE_OK)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), {});
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return {};
    return {statement.columnValue(0).toString(), statement.columnValue(1).toString()};
}

// Whether the query with the table as ?1 and the column as ?2 finds a row.
bool finds(SqliteDatabase &database, const QString &sql, const QString &table, const QString &column)
{
    SqliteStatement statement;
    if (statement.prepare(database.handle(), sql) != SQLITE_OK || statement.bind(1, table) != SQLITE_OK
        || statement.bind(2, column) != SQLITE_OK)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), {});
    // Any step result other than a row, an error included, counts as not found.
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool somethingDependsOn(SqliteDatabase &database, const QString &table, const TableColumn &column)
{
    // Primary key and identity columns always count as depended on, without asking SQLite.
    if (column.primaryKey || column.type.identity)
        return true;
    // A column that has any DEFAULT blocks the change. So does a column named in any index of the
    // table, and in SQLite that includes the automatic indexes behind UNIQUE and PRIMARY KEY
    // constraints.
    const bool hasDefault = finds(
        database, u"SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE AND dflt_value IS NOT NULL"_s,
        table, column.name);
    const bool inKey = finds(database,
                             u"SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_info(l.name) AS i "
                             "WHERE i.name = ?2 COLLATE NOCASE"_s,
                             table, column.name);
    return hasDefault || inKey;
}

// The column definitions and table keys of a CREATE TABLE text, split at
// the commas between them.
QStringList splitDefinitions(const QString &sql)
{
    const SqlTokens tokens = TokenizeSql(sql);
    // The items lie between the first '(' token and the last token, which must be ')'. For
    // example, CREATE TABLE "t" ("a" INTEGER, "b" DECIMAL(10, 2), PRIMARY KEY ("a")) gives the
    // three items "a" INTEGER, "b" DECIMAL(10, 2) and PRIMARY KEY ("a").
    qsizetype open = 0;
    while (open < tokens.size() && !tokens[open].isSymbol(u"("))
        ++open;
    if (open >= tokens.size() || !tokens.last().isSymbol(u")"))
        throw DatabaseError(u"The table's definition cannot be read: "_s + sql);
    QStringList items;
    int depth = 0;
    qsizetype start = -1;
    qsizetype end = -1;
    // Each item is cut from the source text, from its first token's start to its last token's end,
    // so whitespace around the commas is dropped. A comma with nothing before it adds no item, and
    // empty parentheses give an empty list.
    const auto finish = [&] {
        if (start >= 0)
            items.append(sql.mid(start, end - start));
        start = -1;
    };
    for (qsizetype i = open + 1; i < tokens.size() - 1; ++i) {
        const SqlToken &token = tokens[i];
        // Only commas outside nested parentheses split, which keeps DECIMAL(10, 2) whole.
        if (depth == 0 && token.isSymbol(u",")) {
            finish();
            continue;
        }
        if (token.isSymbol(u"("))
            ++depth;
        else if (token.isSymbol(u")"))
            --depth;
        if (start < 0)
            start = token.position;
        end = token.position + token.length;
    }
    finish();
    return items;
}

bool definesColumn(const QString &item, const QString &column)
{
    const SqlTokens tokens = TokenizeSql(item);
    // Only an item whose first token is a quoted identifier equal to the column, letter case
    // aside, counts. An item beginning with a keyword, such as PRIMARY KEY, never does.
    return !tokens.isEmpty() && tokens.first().kind == SqlToken::QuotedIdentifier
        && tokens.first().text.compare(column, Qt::CaseInsensitive) == 0;
}

// The value converted as SQL Server converts it into the column's new type.
QVariant converted(const QVariant &stored, const TableColumn &from, const ColumnType &to)
{
    // NULL stays NULL whatever the new type. Other values are read as a 64-bit integer when the
    // old column is an integer, and as a wide string otherwise. They are then converted by
    // ConvertForColumn and checked by CheckFitsColumn before being returned.
    if (stored.isNull())
        return {};
    Parameter value;
    if (from.type.kind == ColumnType::Integer)
        value = {QString(), ParameterType::Integer, stored.toLongLong()};
    else
        value = Parameter::wideString(QString(), stored.toString());
    const StoredValue result = ConvertForColumn(value, to);
    CheckFitsColumn(result, to);
    return result;
}

void run(SqliteDatabase &database, const QString &sql, const StatementContext &context)
{
    // Runs a statement that takes no parameters, throwing its SQLite error in the given context.
    const int rc = database.tryRun(sql);
    if (rc != SQLITE_OK)
        ThrowStatementError(database, rc, context);
}

qint64 identityCounter(SqliteDatabase &database, const QString &table)
{
    SqliteStatement statement;
    if (statement.prepare(database.handle(), u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s) != SQLITE_OK
        || statement.bind(1, table) != SQLITE_OK)
        return -1; // no table has an identity yet, so neither has this one
    // Returns -1 when sqlite_sequence holds no row for the table, which tells AlterColumnOfTable
    // there is no counter to carry over.
    return sqlite3_step(statement.get()) == SQLITE_ROW ? statement.columnValue(0).toLongLong() : -1;
}

void setIdentityCounter(SqliteDatabase &database, const QString &table, qint64 counter,
                        const StatementContext &context)
{
    // The row is deleted before it is inserted, so the name ends with exactly one counter row
    // whatever was there before. Each of the two statements must end with SQLITE_DONE.
    for (const QString &sql : {u"DELETE FROM sqlite_sequence WHERE name = ?1"_s,
                               u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s}) {
        SqliteStatement statement;
        int rc = statement.prepare(database.handle(), sql);
        if (rc == SQLITE_OK)
            rc = statement.bind(1, table);
        // Only the INSERT has a second parameter, the counter.
        if (rc == SQLITE_OK && sql.contains(u"?2"))
            rc = statement.bind(2, counter);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    }
}

void copyRows(SqliteDatabase &database, const QString &from, const QString &to, const TableSchema &schema,
              const QString &alteredColumn, const ColumnType &newType, const StatementContext &context)
{
    // Tables without an identity keep their row numbers too, so that they
    // list in the same order.
    const bool rowNumberIsColumn = schema.identityColumn() != nullptr;
    QStringList columns;
    for (const TableColumn &column : schema.columns)
        columns.append(QuoteIdentifier(column.name));
    QStringList targets = columns;
    if (!rowNumberIsColumn)
        targets.prepend(u"rowid"_s);
    // For columns a and b without an identity, the parameters become ?1, ?2 and ?3 for rowid, "a"
    // and "b".
    QStringList marks;
    for (qsizetype i = 1; i <= targets.size(); ++i)
        marks.append(u'?' + QString::number(i));

    SqliteStatement read;
    SqliteStatement write;
    if (read.prepare(database.handle(), u"SELECT rowid, "_s + columns.join(u", "_s) + u" FROM "_s
                                           + QuoteIdentifier(from) + u" ORDER BY rowid"_s)
            != SQLITE_OK
        || write.prepare(database.handle(), u"INSERT INTO "_s + QuoteIdentifier(to) + u" ("_s + targets.join(u", "_s)
                                                + u") VALUES ("_s + marks.join(u", "_s) + u')')
            != SQLITE_OK)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    int rc = SQLITE_ROW;
    // The read result has rowid at index 0, so column c is read from index c + 1. position counts
    // the INSERT's parameters from 1.
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        int position = 1;
        if (!rowNumberIsColumn && write.bind(position++, read.columnValue(0)) != SQLITE_OK)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
        for (qsizetype c = 0; c < schema.columns.size(); ++c) {
            const TableColumn &column = schema.columns[c];
            QVariant value = read.columnValue(int(c) + 1);
            // Only the altered column, matched regardless of letter case, is converted. A
            // conversion that fails throws out of the copy, and the scope undoes the rebuild.
            if (column.name.compare(alteredColumn, Qt::CaseInsensitive) == 0)
                value = converted(value, column, newType);
            if (write.bind(position++, value) != SQLITE_OK)
                ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
        }
        if (sqlite3_step(write.get()) != SQLITE_DONE)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
        // Resetting lets the same INSERT run for the next row; every parameter is bound again for
        // each row.
        sqlite3_reset(write.get());
    }
    // The loop stops at the first result that is not a row. That result must be SQLITE_DONE;
    // anything else is a read error.
    if (rc != SQLITE_DONE)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
}

} // namespace

void AlterColumnOfTable(SqliteDatabase &database, const AlteredColumn &altered, const QString &databaseName)
{
    // From here on the stored spelling of the table's name is used, whatever case the statement
    // gave.
    const StoredTable table = storedTable(database, altered.tableName);
    if (table.name.isEmpty())
        throw DatabaseError(AlterMissingTableMessage(altered.tableName));
    const TableSchema schema = ReadTableSchema(database, table.name);
    const TableColumn *column = schema.column(altered.column.name);
    if (!column)
        throw DatabaseError(AlterMissingColumnMessage(altered.column.name, table.name));
    // The change is refused before anything is written when something depends on the column, or
    // when CheckColumnChangeIsSupported rejects the pair of types.
    if (somethingDependsOn(database, table.name, *column))
        throw DatabaseError(AlterDependedOnColumnMessage(column->name));
    CheckColumnChangeIsSupported(column->name, column->type, altered.column.type);

    ColumnDefinition changed = altered.column;
    // The new definition takes the column's stored spelling, so the rebuilt table keeps it.
    changed.name = column->name;
    QStringList definition = splitDefinitions(table.sql);
    qsizetype replaced = 0;
    for (QString &item : definition) {
        if (definesColumn(item, column->name)) {
            item = SqliteColumnSql(changed);
            ++replaced;
        }
    }
    // Exactly one item must define the column; finding none or more than one means the stored text
    // cannot be rewritten.
    if (replaced != 1)
        throw DatabaseError(u"The definition of column '"_s + column->name + u"' cannot be found in table '"_s
                            + table.name + u"'."_s);

    const QString rebuilt = u"kvrebuild_"_s + table.name;
    // Errors raised while rebuilding are reported as coming from an UPDATE of this table.
    const StatementContext context{u"UPDATE"_s, table.name, databaseName, {}};
    StatementScope scope(database, context);
    // The counter is read before the rebuilt table is filled, so it is the old table's value.
    const qint64 counter = identityCounter(database, table.name);
    run(database, u"CREATE TABLE "_s + QuoteIdentifier(rebuilt) + u" ("_s + definition.join(u", "_s) + u')',
        context);
    copyRows(database, table.name, rebuilt, schema, column->name, changed.type, context);
    if (counter >= 0)
        setIdentityCounter(database, rebuilt, counter, context);
    // The old table is dropped before the rename, which frees its name for the rebuilt one.
    run(database, u"DROP TABLE "_s + QuoteIdentifier(table.name), context);
    run(database, u"ALTER TABLE "_s + QuoteIdentifier(rebuilt) + u" RENAME TO "_s + QuoteIdentifier(table.name),
        context);
    // The savepoint is released only here. Any throw above rolls back every step, the new table
    // included.
    scope.keep();
}
