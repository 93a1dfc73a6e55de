/*
 * Reads table names as a known stem followed by a decimal number and names the two stored tables
 * (rows and registry) that hold every table of one stem. The other helpers decide whether a
 * definition or a column list can be kept in a stored table, hide the kv_line and kv_number
 * columns from callers, and check the statement and model CREATE TABLE of the move procedure. All
 * functions are stateless apart from the static list of stems, so they can be called in any order.
 */
#include "NumberedTables.h"

#include "db/DatabaseError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace NumberedTables {

const QStringList &stems()
{
    // Built once, on the first call, and returned by reference, so every caller walks the same
    // list; it holds one stem.
    static const QStringList known{u"OrderDetails"_s};
    return known;
}

NumberedName parse(const QString &table)
{
    for (const QString &stem : stems()) {
        // The name must be longer than the stem, so a bare "OrderDetails" is not numbered. The
        // match ignores letter case, and the stem returned is the list's spelling, not the
        // table's.
        if (table.size() <= stem.size() || !table.startsWith(stem, Qt::CaseInsensitive))
            continue;
        const QStringView digits = QStringView(table).mid(stem.size());
        // More than nine digits, or a leading zero on two or more digits, ends the search with no
        // number: "OrderDetails07" is not numbered, but "OrderDetails0" is number 0.
        if (digits.size() > 9 || (digits.size() > 1 && digits.front() == u'0'))
            return {};
        // One non-digit, as in "OrderDetails17a", gives no number rather than letting the search
        // go on to another stem.
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return {};
        }
        // For example, "ORDERDETAILS17" gives stem "OrderDetails" and number 17.
        return {stem, digits.toLongLong()};
    }
    // The default NumberedName has number -1, so isNumbered is false.
    return {};
}

QString rowsTable(const QString &stem)
{
    // Lowercased, so the stored name does not depend on the case the stem was written in:
    // "OrderDetails" gives "kv_rows_orderdetails".
    return u"kv_rows_"_s + stem.toLower();
}

QString registryTable(const QString &stem)
{
    return u"kv_tables_"_s + stem.toLower();
}

bool isHiddenColumn(const QString &column)
{
    // Ignores case, so "KV_LINE" counts as hidden too; isPlainDefinition relies on this to refuse
    // a declared column that would clash with a stored one.
    return column.compare(LineColumn, Qt::CaseInsensitive) == 0
        || column.compare(NumberColumn, Qt::CaseInsensitive) == 0;
}

bool isPlainDefinition(const TableDefinition &definition)
{
    // Any table-level primary key or UNIQUE key makes the definition one that is not kept in a
    // stored table.
    if (!definition.primaryKey.isEmpty() || !definition.uniqueKeys.isEmpty())
        return false;
    for (const ColumnDefinition &column : definition.columns) {
        // One column with identity, UNIQUE, primary key, a default or a hidden column's name is
        // enough to refuse the whole definition.
        if (column.identity || column.unique || column.primaryKey || column.hasDefault || isHiddenColumn(column.name))
            return false;
    }
    return true;
}

bool sameColumns(const QList<TableColumn> &table, const QList<TableColumn> &stored)
{
    // Columns are compared by position, so the same columns in another order do not match.
    if (table.size() != stored.size())
        return false;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const TableColumn &a = table[i];
        const TableColumn &b = stored[i];
        // Names ignore case. Type kind, length, precision, scale, identity and NOT NULL must all
        // be equal; the primaryKey flag is not compared.
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.notNull != b.notNull || a.type.kind != b.type.kind
            || a.type.maxLength != b.type.maxLength || a.type.precision != b.type.precision
            || a.type.scale != b.type.scale || a.type.identity != b.type.identity)
            return false;
    }
    return true;
}

bool sameColumnNames(const QList<TableColumn> &table, const QList<TableColumn> &stored)
{
    // The four-iterator std::equal also returns false when the two lists differ in length.
    return std::equal(table.cbegin(), table.cend(), stored.cbegin(), stored.cend(),
                      [](const TableColumn &a, const TableColumn &b) {
                          return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
                      });
}

QList<TableColumn> columnsOf(const TableDefinition &definition)
{
    QList<TableColumn> columns;
    // Only name, type, NOT NULL and the primary-key flag are carried over; the unique, identity
    // and default flags of the definition are dropped.
    for (const ColumnDefinition &column : definition.columns)
        columns.append({column.name, column.type, column.notNull, column.primaryKey});
    return columns;
}

QList<TableColumn> visibleColumns(const QList<TableColumn> &stored)
{
    QList<TableColumn> columns;
    for (const TableColumn &column : stored) {
        // Keeps the stored order of the remaining columns.
        if (!isHiddenColumn(column.name))
            columns.append(column);
    }
    return columns;
}

bool rowsComeFromTables(const SqlStatement &statement)
{
    // Walks the tokens in order. A FROM reached before any "(" means the column list holds no
    // call, while a "(" seen first returns false: "SELECT COUNT(*) FROM x" stops at "(".
    for (const SqlToken &token : statement.tokens) {
        if (token.isWord(u"FROM"))
            return true;
        if (token.isSymbol(u"("))
            return false;
    }
    return false;
}

bool isMoveProcedure(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    // Needs at least EXEC or EXECUTE followed by the procedure's name; any arguments are checked
    // by moveProcedureParameter.
    return tokens.size() >= 2 && (tokens[0].isWord(u"EXEC") || tokens[0].isWord(u"EXECUTE"))
        && tokens[1].isWord(MoveProcedure);
}

QString moveProcedureParameter(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    // Exactly three tokens, the last one a parameter: "EXEC kv_move_numbered_tables :Model"
    // passes, while no argument or an extra one throws.
    if (tokens.size() != 3 || tokens[2].kind != SqlToken::Parameter)
        throw DatabaseError(u"The procedure "_s + MoveProcedure + u" takes one parameter."_s);
    return tokens[2].text;
}

TableDefinition moveModel(const QString &model)
{
    // The model is read as a whole batch and must be exactly one CREATE TABLE statement.
    const QList<SqlStatement> statements = ParseBatch(model);
    if (statements.size() != 1 || statements.first().kind != SqlStatement::CreateTable)
        throw DatabaseError(u"The model of the tables to move is no CREATE TABLE."_s);
    const TableDefinition definition = ParseCreateTable(statements.first());
    const NumberedName name = parse(definition.tableName);
    // The model's name must be numbered and its columns plain, or its tables could not be kept in
    // the stem's stored table.
    if (!name.isNumbered() || !isPlainDefinition(definition))
        throw DatabaseError(u"The table '"_s + definition.tableName + u"' is no table kept with others of its kind."_s);
    return definition;
}

QString missingTableMessage(const QString &table)
{
    // Matches SQL Server's wording, so callers see the same text as for a table that is really
    // missing.
    return u"Invalid object name '"_s + table + u"'."_s;
}

} // namespace NumberedTables
