/*
 * Turns a tokenized T-SQL CREATE TABLE into an SQLite CREATE TABLE statement. ParseCreateTable
 * cuts the text between the outer parentheses into items with splitItems. It reads each item as a
 * column (readColumn, with readDefault and readIdentityArguments) or as a table PRIMARY KEY or
 * UNIQUE constraint. It then checks duplicate names, the column limit, a single primary key and a
 * single identity column, and marks key columns NOT NULL. TranslateCreateTable builds the SQLite
 * text from that TableDefinition with columnSql and columnList, and records whether an identity
 * exists and its seed.
 */
#include "CreateTableTranslator.h"

#include "ColumnType.h"
#include "SqlTokenizer.h"
#include "TextCollation.h"
#include "db/DatabaseError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The error text at the limit check spells out 1024, so a change here must also change that
// message.
constexpr qsizetype MaximumColumns = 1024; // as in SQL Server

// The items between the outer parentheses, split on commas at depth 0. An
// empty last item (a comma before the closing parenthesis) is dropped.
QList<SqlTokens> splitItems(const SqlTokens &tokens, qsizetype open, qsizetype close)
{
    // Starts with one empty item so items.last() is always valid. "(a INT, b INT)" gives two
    // items, "(a INT,)" gives one, and "(a,,b)" or "(, a)" throws at the second comma.
    QList<SqlTokens> items(1);
    // Depth counts nested parentheses so the comma in "DECIMAL(10, 2)" stays inside its item; the
    // parenthesis tokens themselves are kept in the item.
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
        const SqlToken &token = tokens[i];
        if (token.isSymbol(u"("))
            ++depth;
        else if (token.isSymbol(u")"))
            --depth;
        if (depth == 0 && token.isSymbol(u",")) {
            if (items.last().isEmpty())
                ThrowSyntaxError(token);
            items.append(SqlTokens{});
            continue;
        }
        items.last().append(token);
    }
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

// Reads "( a, b )" at index i into plain texts.
QStringList readParenthesized(const SqlTokens &item, qsizetype &i)
{
    QStringList values;
    // With no "(" at i, returns an empty list and leaves i unchanged, as for a bare "INT".
    if (i >= item.size() || !item[i].isSymbol(u"("))
        return values;
    ++i;
    // Every token other than a comma becomes one value, up to the first ")".
    while (i < item.size() && !item[i].isSymbol(u")")) {
        if (!item[i].isSymbol(u","))
            values.append(item[i].text);
        ++i;
    }
    // A list with no ")" throws at the item's last token; otherwise i ends just past the ")".
    if (i >= item.size())
        ThrowSyntaxError(item.last());
    ++i;
    return values;
}

// Renders a stored default as SQLite literal text. For example, O'Brien becomes 'O''Brien'. A
// double is written with 17 significant digits so that it reads back as the same double.
QString sqlLiteral(const QVariant &stored)
{
    if (stored.isNull())
        return u"NULL"_s;
    if (stored.typeId() == QMetaType::QString) {
        QString text = stored.toString();
        // The schema's text is kept as UTF-8 and ends at a U+0000.
        if (text.contains(QChar(0)) || HasLoneSurrogate(text))
            throw DatabaseError(u"A default value may not hold a U+0000 or a lone surrogate."_s);
        text.replace(u'\'', u"''"_s);
        return u'\'' + text + u'\'';
    }
    if (stored.typeId() == QMetaType::Double)
        return QString::number(stored.toDouble(), 'g', 17);
    return stored.toString();
}

// Accepts any number of wrapping parentheses, as in DEFAULT ((0)), then an optional sign and one
// constant token, then the same number of ")".
QVariant readDefault(const SqlTokens &item, qsizetype &i, const ColumnType &type)
{
    int parentheses = 0;
    while (i < item.size() && item[i].isSymbol(u"(")) {
        ++parentheses;
        ++i;
    }
    if (i >= item.size())
        ThrowSyntaxError(item.last());
    bool negative = false;
    if (i < item.size() && (item[i].isSymbol(u"-") || item[i].isSymbol(u"+"))) {
        negative = item[i].isSymbol(u"-");
        ++i;
    }
    if (i >= item.size())
        ThrowSyntaxError(item.last());
    const SqlToken &value = item[i++];
    QVariant stored;
    // A sign is applied only to a number, so "-'x'" and "-NULL" reach the error branch; "-5" is
    // passed on as the text "-5".
    if (value.kind == SqlToken::String && !negative)
        stored = ConvertForColumn(Parameter::wideString(QString(), value.text), type);
    else if (value.kind == SqlToken::Number)
        stored = ConvertNumberLiteral(negative ? u'-' + value.text : value.text, type);
    else if (value.isWord(u"NULL") && !negative)
        stored = QVariant();
    else
        throw DatabaseError(u"Only constant default values are supported: '"_s + value.display() + u"'."_s);
    for (; parentheses > 0; --parentheses) {
        if (i >= item.size() || !item[i].isSymbol(u")"))
            ThrowSyntaxError(i < item.size() ? item[i] : item.last());
        ++i;
    }
    // The value is checked against the column type only after the closing parentheses have been
    // consumed.
    CheckFitsColumn(stored, type);
    return stored;
}

// IDENTITY [ ( seed , increment ) ]: numbers with an optional sign.
std::pair<QString, QString> readIdentityArguments(const SqlTokens &item, qsizetype &i)
{
    // Starts with one empty value and each comma adds another, so exactly two are needed: "(100,
    // 1)" gives "100" and "1", while "(5)" throws. A sign may only lead a value, and a number may
    // not hold a '.' or an exponent.
    QStringList values(1);
    if (i >= item.size() || !item[i].isSymbol(u"("))
        return {u"1"_s, u"1"_s};
    for (++i; i < item.size() && !item[i].isSymbol(u")"); ++i) {
        const SqlToken &token = item[i];
        if (token.isSymbol(u","))
            values.append(QString());
        else if ((token.isSymbol(u"-") || token.isSymbol(u"+")) && values.last().isEmpty())
            values.last() += token.text;
        else if (token.kind == SqlToken::Number && (values.last().isEmpty() || values.last() == u"-" || values.last() == u"+")
                 && !token.text.contains(u'.') && !token.text.contains(u'e', Qt::CaseInsensitive))
            values.last() += token.text;
        else
            ThrowSyntaxError(token);
    }
    if (i >= item.size() || values.size() != 2)
        ThrowSyntaxError(i < item.size() ? item[i] : item.last());
    ++i;
    return {values[0], values[1]};
}

// The first token must be a name and the second a type word, with optional type arguments after
// it; the options then follow in any order up to the item's end. The position is the item's
// 1-based place among all items, constraints included.
ColumnDefinition readColumn(const SqlTokens &item, int position)
{
    ColumnDefinition column;
    qsizetype i = 0;
    if (!item[0].isName())
        ThrowSyntaxError(item[0]);
    column.name = item[i++].text;
    if (i >= item.size() || item[i].kind != SqlToken::Word)
        ThrowSyntaxError(i < item.size() ? item[i] : item.last());
    const QString typeName = item[i++].text;
    const QStringList arguments = readParenthesized(item, i);
    column.type = ColumnType::fromTypeName(typeName, arguments);
    if (column.type.kind == ColumnType::Unknown)
        throw DatabaseError(u"Column, parameter, or variable #"_s + QString::number(position)
                            + u": Cannot find data type "_s + typeName + u"."_s);
    while (i < item.size()) {
        const SqlToken &token = item[i];
        // IDENTITY forces NOT NULL. It needs an Integer-kind type and an increment of 1. The seed
        // must parse, lie between 1 and the type's integerMaximum, so a seed of 300 on a type
        // whose integerMaximum is below 300 throws the overflow message.
        if (token.isWord(u"IDENTITY")) {
            ++i;
            const auto [seed, step] = readIdentityArguments(item, i);
            column.identity = true;
            column.notNull = true;
            if (column.type.kind != ColumnType::Integer)
                throw DatabaseError(u"Identity column '"_s + column.name
                                    + u"' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
                                      "with a scale of 0, and constrained to be nonnullable."_s);
            bool stepOk = false;
            // The conversion on the left runs first, so stepOk is already set when it is tested.
            if (step.toLongLong(&stepOk) != 1 || !stepOk)
                throw DatabaseError(u"Identity increments other than 1 are not supported (column '"_s + column.name
                                    + u"')."_s);
            bool seedOk = false;
            column.seed = seed.toLongLong(&seedOk);
            if (!seedOk || column.seed > column.type.integerMaximum)
                throw DatabaseError(u"Arithmetic overflow error converting IDENTITY to data type "_s
                                    + column.type.name.toLower() + u"."_s);
            if (column.seed < 1)
                throw DatabaseError(u"Identity seeds below 1 are not supported (column '"_s + column.name + u"')."_s);
        } else if (token.isWord(u"NOT") && i + 1 < item.size() && item[i + 1].isWord(u"NULL")) {
            column.notNull = true;
            i += 2;
        } else if (token.isWord(u"NULL")) {
            // A plain NULL records nothing, because notNull already defaults to false.
            ++i;
        } else if (token.isWord(u"UNIQUE")) {
            column.unique = true;
            ++i;
        } else if (token.isWord(u"PRIMARY") && i + 1 < item.size() && item[i + 1].isWord(u"KEY")) {
            column.primaryKey = true;
            column.notNull = true;
            i += 2;
        } else if (token.isWord(u"DEFAULT")) {
            ++i;
            column.defaultValue = readDefault(item, i, column.type);
            column.hasDefault = true;
        } else if (token.isWord(u"CONSTRAINT") && i + 1 < item.size()) {
            i += 2;
        } else if (token.isWord(u"COLLATE") && i + 1 < item.size()) {
            i += 2;
        } else {
            ThrowSyntaxError(token);
        }
    }
    return column;
}

// With rowIdentity, the column becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT whatever its
// declared type, bounded above by that type's integerMaximum. Its UNIQUE, DEFAULT and other
// options are not written.
QString columnSql(const ColumnDefinition &column, bool rowIdentity)
{
    const QString name = QuoteIdentifier(column.name);
    // The row key counts on past the declared type's range unless checked.
    if (rowIdentity)
        return name + u" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL CONSTRAINT "_s
            + QuoteIdentifier(u"kvidentity_"_s + column.type.name.toLower()) + u" CHECK ("_s + name + u" <= "_s
            + QString::number(column.type.integerMaximum) + u')';
    QString sql = name + u' ' + column.type.name;
    if (column.notNull)
        sql += u" NOT NULL"_s;
    if (column.unique)
        sql += u" UNIQUE"_s;
    if (column.hasDefault)
        sql += u" DEFAULT "_s + sqlLiteral(column.defaultValue);
    if (column.type.isText())
        sql += u" COLLATE "_s + QString::fromLatin1(TextCollation::Name);
    // A value the statement computes is checked here; values it is given
    // are checked before they are stored.
    if (column.type.name == u"TINYINT")
        sql += u" CONSTRAINT "_s + QuoteIdentifier(u"kvrange_tinyint_"_s + column.name) + u" CHECK ("_s + name
            + u" BETWEEN 0 AND 255)"_s;
    // VARCHAR(10) gets CHECK (length("c") <= 10); SQLite's length counts characters for text and
    // bytes for blobs.
    if (column.type.maxLength > 0 && (column.type.isText() || column.type.kind == ColumnType::Binary)) {
        sql += u" CONSTRAINT "_s + QuoteIdentifier(u"kvlen_"_s + column.name) + u" CHECK (length("_s + name
            + u") <= "_s + QString::number(column.type.maxLength) + u')';
    }
    return sql;
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QuoteIdentifier(column));
    return quoted.join(u", "_s);
}

} // namespace

QString SqliteColumnSql(const ColumnDefinition &column)
{
    return columnSql(column, false);
}

// Doubles embedded quotes, so a"b becomes "a""b".
QString QuoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

// Returns the first identity column as a pointer into columns, valid only while columns is not
// changed; ParseCreateTable allows at most one.
const ColumnDefinition *TableDefinition::identity() const
{
    for (const ColumnDefinition &column : columns) {
        if (column.identity)
            return &column;
    }
    return nullptr;
}

// True only when the primary key is exactly the identity column, with names compared
// case-insensitively.
bool TableDefinition::keyIsIdentity() const
{
    const ColumnDefinition *identityColumn = identity();
    return identityColumn && primaryKey.size() == 1
        && primaryKey.first().compare(identityColumn->name, Qt::CaseInsensitive) == 0;
}

TableDefinition ParseCreateTable(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    // Index 2 skips the two leading words of CREATE TABLE; ReadObjectName moves i past the name.
    qsizetype i = 2;
    TableDefinition table;
    table.tableName = ReadObjectName(tokens, i);
    if (table.tableName.isEmpty())
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    if (i >= tokens.size() || !tokens[i].isSymbol(u"("))
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    // The statement must end with ")" after the opening one, so nothing may follow the item list.
    if (!tokens.last().isSymbol(u")") || tokens.size() - 1 <= i)
        ThrowSyntaxError(tokens.last());

    QList<ColumnDefinition> &columns = table.columns;
    QStringList &primaryKey = table.primaryKey;
    QList<QStringList> &uniqueKeys = table.uniqueKeys;
    int position = 0;
    for (SqlTokens item : splitItems(tokens, i, tokens.size() - 1)) {
        ++position;
        // "CONSTRAINT name" is removed so the constraint or column after it is read as usual; at
        // least one more token must follow the name.
        if (item.first().isWord(u"CONSTRAINT")) {
            if (item.size() < 3)
                ThrowSyntaxError(item.last());
            item = item.mid(2);
        }
        qsizetype k = 0;
        if (item.first().isWord(u"PRIMARY") && item.size() > 1 && item[1].isWord(u"KEY")) {
            k = 2;
            // Skips words such as CLUSTERED up to the column list.
            while (k < item.size() && item[k].kind == SqlToken::Word && !item[k].isSymbol(u"("))
                ++k; // CLUSTERED / NONCLUSTERED
            primaryKey = readParenthesized(item, k);
        } else if (item.first().isWord(u"UNIQUE")) {
            k = 1;
            while (k < item.size() && item[k].kind == SqlToken::Word)
                ++k;
            uniqueKeys.append(readParenthesized(item, k));
        } else {
            // Column names are compared case-insensitively; the continue skips the trailing-token
            // check, which applies only to constraints.
            const ColumnDefinition column = readColumn(item, position);
            for (const ColumnDefinition &other : std::as_const(columns)) {
                if (other.name.compare(column.name, Qt::CaseInsensitive) == 0)
                    throw DatabaseError(u"Column names in each table must be unique. Column name '"_s + column.name
                                        + u"' in table '"_s + table.tableName + u"' is specified more than once."_s);
            }
            columns.append(column);
            continue;
        }
        // A constraint must end right after its column list.
        if (k != item.size())
            ThrowSyntaxError(item[qMin(k, item.size() - 1)]);
    }
    // An item list holding only constraints, or an empty "()", is a syntax error.
    if (columns.isEmpty())
        ThrowSyntaxError(tokens.last());
    // columns[MaximumColumns] is the 1025th column, the first one over the limit.
    if (columns.size() > MaximumColumns)
        throw DatabaseError(u"CREATE TABLE failed because column '"_s + columns[MaximumColumns].name + u"' in table '"_s
                            + table.tableName + u"' exceeds the maximum of 1024 columns."_s);

    // A column-level PRIMARY KEY conflicts with a table-level key or with another column's key.
    for (const ColumnDefinition &column : std::as_const(columns)) {
        if (column.primaryKey) {
            if (!primaryKey.isEmpty())
                throw DatabaseError(u"Cannot add multiple PRIMARY KEY constraints to table '"_s + table.tableName
                                    + u"'."_s);
            primaryKey = {column.name};
        }
    }

    const ColumnDefinition *identity = nullptr;
    for (const ColumnDefinition &column : std::as_const(columns)) {
        if (!column.identity)
            continue;
        if (identity)
            throw DatabaseError(u"Multiple identity columns specified for table '"_s + table.tableName
                                + u"'. Only one identity column per table is allowed."_s);
        identity = &column;
    }
    // Runs after both key sources are merged, so columns named by either become NOT NULL.
    for (ColumnDefinition &column : columns) {
        if (primaryKey.contains(column.name, Qt::CaseInsensitive))
            column.notNull = true;
    }
    return table;
}

CreateTablePlan TranslateCreateTable(const SqlStatement &statement)
{
    const TableDefinition table = ParseCreateTable(statement);
    // SQLite reserves names beginning with sqlite_ for its own tables.
    if (table.tableName.startsWith(u"sqlite_", Qt::CaseInsensitive))
        throw DatabaseError(u"The table name '"_s + table.tableName + u"' is reserved."_s);
    const ColumnDefinition *identity = table.identity();
    QStringList primaryKey = table.primaryKey;
    QList<QStringList> uniqueKeys = table.uniqueKeys;
    CreateTablePlan plan;
    plan.tableName = table.tableName;

    // The identity column becomes SQLite's row key. A primary key on other
    // columns is then kept as a unique, non-null key.
    if (identity && !primaryKey.isEmpty() && !table.keyIsIdentity())
        uniqueKeys.append(primaryKey);

    // Each column's identity flag chooses the row-key form in columnSql.
    QStringList parts;
    for (const ColumnDefinition &column : table.columns)
        parts.append(columnSql(column, column.identity));
    // With an identity column, that column is itself the key, and any other key was moved to
    // UNIQUE just above. Example: "id INT IDENTITY, code INT PRIMARY KEY" yields UNIQUE ("code").
    if (!primaryKey.isEmpty() && !identity)
        parts.append(u"PRIMARY KEY ("_s + columnList(primaryKey) + u')');
    for (const QStringList &unique : std::as_const(uniqueKeys))
        parts.append(u"UNIQUE ("_s + columnList(unique) + u')');

    plan.sql = u"CREATE TABLE "_s + QuoteIdentifier(plan.tableName) + u" ("_s + parts.join(u", "_s) + u')';
    plan.hasIdentity = identity != nullptr;
    // Without an identity the seed stays 1, matching the field's default.
    plan.identitySeed = identity ? identity->seed : 1;
    return plan;
}
