/*
 * Turns the server's table definitions and T-SQL fragments into PostgreSQL statements. Every name
 * passes through name, which lowercases and quotes it, while createTable keeps the declared
 * spellings as table, column and index comments; readKeyComment reads the index ones back.
 * createTable gathers columns from columnSql and keys from keySql. keySql either returns an inline
 * constraint or, for keys on text, queues a CREATE UNIQUE INDEX that runs after the table. Dialect
 * supplies the PostgreSQL spellings DmlDialect asks for, and databaseSetup creates the collation
 * kv_ci, the function kv_len and the domain kv_tinyint.
 */
#include "PostgresStatements.h"

#include "PostgresValues.h"

#include <QCryptographicHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace PostgresStatements {

namespace {

// Words PostgreSQL reserves that T-SQL does not: as names they need quotes.
bool isReservedHereOnly(const QString &word)
{
    // Only these words are quoted by plainWord. They are compared after lowercasing, so LIMIT and
    // limit both count.
    static const QSet<QString> words = {
        u"analyse"_s, u"analyze"_s, u"array"_s, u"asymmetric"_s, u"both"_s, u"cast"_s, u"current_catalog"_s,
        u"current_role"_s, u"deferrable"_s, u"do"_s, u"false"_s, u"fetch"_s, u"initially"_s, u"lateral"_s,
        u"leading"_s, u"limit"_s, u"localtime"_s, u"localtimestamp"_s, u"offset"_s, u"only"_s, u"placing"_s,
        u"returning"_s, u"symmetric"_s, u"trailing"_s, u"true"_s, u"variadic"_s, u"window"_s, u"user"_s,
        u"session_user"_s, u"current_user"_s, u"current_date"_s, u"current_time"_s, u"current_timestamp"_s,
    };
    return words.contains(word.toLower());
}

class Dialect : public DmlDialect {
public:
    // PostgreSQL numbers parameters from $1, so parameter 3 becomes $3.
    QString placeholder(int number) const override { return u'$' + QString::number(number); }

    QString functionName(const QString &function) const override
    {
        // Matched without regard to case: ISNULL becomes COALESCE, which takes the same two
        // arguments, and LEN becomes kv_len, created by databaseSetup.
        if (function.compare(u"ISNULL", Qt::CaseInsensitive) == 0)
            return u"COALESCE"_s;
        if (function.compare(u"LEN", Qt::CaseInsensitive) == 0)
            return u"kv_len"_s;
        return function;
    }

    QString quotedName(const QString &declared) const override { return name(declared); }

    QString plainWord(const QString &word) const override
    {
        return isReservedHereOnly(word) ? name(word) : word;
    }

    bool rewritesComparedColumns() const override { return true; }

    // Example: a text column x compared with = becomes rtrim(x, ' '), so 'abc ' equals 'abc'.
    // Under LIKE any column is cast to text, trimmed, and given the und-x-icu collation in place
    // of its own for the regex match.
    QString comparedColumn(const QString &written, bool textColumn, bool like) const override
    {
        if (like)
            return u"(rtrim(CAST("_s + written + u" AS text), ' ') COLLATE \"und-x-icu\")"_s;
        return textColumn ? u"rtrim("_s + written + u", ' ')"_s : written;
    }

    // ~* and !~* are PostgreSQL's case-insensitive regular-expression match and its negation.
    QString likeOperator(bool negated) const override { return negated ? u"!~*"_s : u"~*"_s; }
};

QString quotedLiteral(const QString &text)
{
    // Doubling each single quote is the only escaping done: O'Brien becomes 'O''Brien'.
    QString quoted = text;
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

// Index names are unique in the whole schema and at most 63 bytes.
QString indexName(const QString &kind, const QString &table, int number)
{
    // The first 10 hex digits of the lowercased name's MD5 keep the name short and the same for
    // any spelling of one table. number tells that table's keys apart, e.g. kvpk_<hash>_1 for the
    // primary key.
    const QByteArray hash = QCryptographicHash::hash(table.toLower().toUtf8(), QCryptographicHash::Md5).toHex().left(10);
    return kind + u'_' + QString::fromLatin1(hash) + u'_' + QString::number(number);
}

const ColumnDefinition *columnNamed(const TableDefinition &table, const QString &column)
{
    // Matched without regard to case. Returns nullptr when the key names a column the table does
    // not declare.
    for (const ColumnDefinition &definition : table.columns) {
        if (definition.name.compare(column, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

QString columnSql(const ColumnDefinition &column)
{
    const bool tinyIdentity = column.identity && column.type.name == u"TINYINT";
    // PostgreSQL numbers identities of its own integer types only: a TINYINT
    // one is a smallint whose numbers end at 255.
    QString sql = name(column.name) + u' '
        + (tinyIdentity ? u"smallint"_s : PostgresValues::declaration(column.type));
    if (column.identity)
        sql += u" GENERATED ALWAYS AS IDENTITY (START WITH "_s + QString::number(column.seed)
            + (tinyIdentity ? u" MAXVALUE 255)"_s : u")"_s);
    if (column.notNull)
        sql += u" NOT NULL"_s;
    if (column.hasDefault)
        sql += u" DEFAULT "_s + PostgresValues::literal(column.defaultValue, column.type);
    // bytea has no length limit of its own. Example: a VARBINARY(16) column Data gets CONSTRAINT
    // "kvlen_data" CHECK (octet_length("data") <= 16).
    if (column.type.kind == ColumnType::Binary && column.type.maxLength > 0)
        sql += u" CONSTRAINT "_s + name(u"kvlen_"_s + column.name) + u" CHECK (octet_length("_s + name(column.name)
            + u") <= "_s + QString::number(column.type.maxLength) + u')';
    return sql;
}

// A key: a constraint when no column is text, else a unique index on the
// text without trailing blanks (and the other columns as they are).
QString keySql(const TableDefinition &table, const QStringList &columns, bool unique, int number,
               QStringList &afterwards)
{
    bool onText = false;
    QStringList parts;
    for (const QString &column : columns) {
        const ColumnDefinition *definition = columnNamed(table, column);
        // A key column missing from the definition is treated as non-text.
        const bool text = definition && definition->type.isText();
        onText = onText || text;
        parts.append(text ? u"(rtrim("_s + name(column) + u", ' '))"_s : name(column));
    }
    const QString index = indexName(unique ? u"kvuq"_s : u"kvpk"_s, table.tableName, number);
    QStringList declared;
    for (const QString &column : columns) {
        const ColumnDefinition *definition = columnNamed(table, column);
        declared.append(definition ? definition->name : column);
    }
    // The comment keeps each column's declared spelling for readKeyComment, e.g. 'PRIMARY KEY\nId'
    // for a primary key on Id.
    afterwards.append(u"COMMENT ON INDEX "_s + name(index) + u" IS "_s
                      + quotedLiteral((unique ? u"UNIQUE\n"_s : u"PRIMARY KEY\n"_s) + declared.join(u'\n')));
    if (onText) {
        // The index statement is prepended so it runs before the comment already in afterwards.
        // The empty return tells createTable to add no constraint.
        afterwards.prepend(u"CREATE UNIQUE INDEX "_s + name(index) + u" ON "_s + name(table.tableName) + u" ("_s
                           + parts.join(u", "_s) + u')');
        return {};
    }
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(name(column));
    // Without text columns the constraint's index gets the same name, so the comment queued above
    // still finds it.
    return u"CONSTRAINT "_s + name(index) + (unique ? u" UNIQUE ("_s : u" PRIMARY KEY ("_s) + quoted.join(u", "_s)
        + u')';
}

} // namespace

QString name(const QString &declared)
{
    // Lowercasing gives one stored name for any spelling, and embedded double quotes are doubled.
    // Example: My"Col becomes "my""col".
    QString lower = declared.toLower();
    lower.replace(u'"', u"\"\""_s);
    return u'"' + lower + u'"';
}

const DmlDialect &dialect()
{
    // One stateless instance serves every caller.
    static const Dialect instance;
    return instance;
}

QString createTable(const TableDefinition &table)
{
    QStringList parts;
    for (const ColumnDefinition &column : table.columns)
        parts.append(columnSql(column));
    QStringList indexes;
    QStringList comments;
    int number = 0;
    // number rises with each key in the order the keys are added, so the primary key takes 1 and
    // the unique keys follow.
    const auto addKey = [&](const QStringList &columns, bool unique) {
        QStringList afterwards;
        const QString constraint = keySql(table, columns, unique, ++number, afterwards);
        if (!constraint.isEmpty())
            parts.append(constraint);
        for (const QString &statement : std::as_const(afterwards))
            (statement.startsWith(u"CREATE"_s) ? indexes : comments).append(statement);
    };
    // A UNIQUE key on the primary key's columns adds nothing (PostgreSQL
    // leaves it out).
    const auto isPrimaryKey = [&](const QStringList &columns) {
        // Columns are compared in order and without regard to case: (a,b) matches a primary key
        // (A,B) but not (B,A).
        return columns.join(u'\n').compare(table.primaryKey.join(u'\n'), Qt::CaseInsensitive) == 0;
    };
    if (!table.primaryKey.isEmpty())
        addKey(table.primaryKey, false);
    for (const ColumnDefinition &column : table.columns) {
        if (column.unique && !isPrimaryKey({column.name}))
            addKey({column.name}, true);
    }
    for (const QStringList &unique : table.uniqueKeys) {
        if (!isPrimaryKey(unique))
            addKey(unique, true);
    }

    // Order matters: the table first, then the unique indexes on it, then the key comments that
    // name those indexes, then the table and column comments holding the declared names.
    QStringList script{u"CREATE TABLE "_s + name(table.tableName) + u" ("_s + parts.join(u", "_s) + u')'};
    script += indexes;
    script += comments;
    script.append(u"COMMENT ON TABLE "_s + name(table.tableName) + u" IS "_s + quotedLiteral(table.tableName));
    for (const ColumnDefinition &column : table.columns)
        script.append(u"COMMENT ON COLUMN "_s + name(table.tableName) + u'.' + name(column.name) + u" IS "_s
                      + quotedLiteral(column.name));
    return script.join(u";\n"_s);
}

QString databaseSetup()
{
    // kv_ci is a nondeterministic ICU collation at strength level 2. kv_len counts the characters
    // left after trailing blanks are trimmed, plus one for each character outside the Basic
    // Multilingual Plane, which gives the UTF-16 unit count: 'a', one emoji and a blank give 2 + 1
    // = 3. The DO block ignores a domain that already exists.
    return u"CREATE COLLATION IF NOT EXISTS kv_ci (provider = icu, locale = 'en-US-u-ks-level2', "
           "deterministic = false);\n"
           "CREATE OR REPLACE FUNCTION kv_len(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
           "RETURN char_length(rtrim($1, ' ')) "
           "+ char_length(regexp_replace(rtrim($1, ' '), '[^\\U00010000-\\U0010FFFF]', '', 'g'));\n"
           "DO $$ BEGIN CREATE DOMAIN kv_tinyint AS smallint CONSTRAINT kv_tinyint_range "
           "CHECK (VALUE BETWEEN 0 AND 255); EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"_s;
}

KeyComment readKeyComment(const QString &comment)
{
    // Any first line other than PRIMARY KEY reads as unique, including an empty comment. An empty
    // comment also yields no columns, because split gives one empty line and removeFirst drops it.
    QStringList lines = comment.split(u'\n');
    KeyComment key;
    key.unique = lines.value(0) != u"PRIMARY KEY";
    lines.removeFirst();
    key.columns = lines;
    return key;
}

} // namespace PostgresStatements
