/*
 * Translates one tokenized INSERT, UPDATE, DELETE or SELECT written for SQL Server into SQL for a
 * DmlDialect (SQLite's by default), along with the values to bind. TranslateDml runs a Translator,
 * which makes its passes in a fixed order: findTables and findNumberedTables record the tables and
 * the token ranges that name them; prepareInsert, or findSetClause for UPDATE, marks which token
 * indices hold values that fill columns; emitTokens then writes the text token by token from what
 * those passes left in its fields. Parameters, strings and numbers that meet a column become "?"
 * placeholders, each with a Binding, typed by the column when the schema knows it. Tables whose
 * schema marks them numbered are rewritten onto their stored rows table and filtered by the
 * table's number.
 */
#include "DmlTranslator.h"

#include "CreateTableTranslator.h"
#include "NumberedTables.h"
#include "db/DatabaseError.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// True for the comparison symbols, including SQL Server's !< and !>, and for the word LIKE; NOT is
// not counted, so callers look for NOT LIKE themselves.
bool isComparison(const SqlToken &token)
{
    static const QStringList symbols = {u"="_s, u"<"_s, u">"_s, u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"!<"_s, u"!>"_s};
    return (token.kind == SqlToken::Symbol && symbols.contains(token.text)) || token.isWord(u"LIKE");
}

// The tokens that can be bound as one value: a parameter, a number literal or a string literal.
bool isValueToken(const SqlToken &token)
{
    return token.kind == SqlToken::Parameter || token.kind == SqlToken::Number || token.kind == SqlToken::String;
}

// The verb reported with the result; any kind other than INSERT, UPDATE or DELETE is reported as
// SELECT.
QString statementVerb(SqlStatement::Kind kind)
{
    switch (kind) {
    case SqlStatement::Insert:
        return u"INSERT"_s;
    case SqlStatement::Update:
        return u"UPDATE"_s;
    case SqlStatement::Delete:
        return u"DELETE"_s;
    default:
        return u"SELECT"_s;
    }
}

// Where a table name sits among the tokens: start is the index of its first token and end the
// index just past its last, a half-open range.
struct TableReference {
    qsizetype start = 0;
    qsizetype end = 0; // after the name
    QString name;
    bool target = false; // written to by INSERT, UPDATE or DELETE
};
// A reference to a numbered table, with the schema that makes it one and the text written in its
// place.
struct NumberedReference {
    TableReference reference;
    TableSchema schema;
    QString writtenAs; // the stored table (target) or the alias of its rows
};

// Holds the state of one translation; each pass of run fills fields, mostly keyed by token index,
// that later passes and emitTokens read.
class Translator {
public:
    // Keeps references to the tokens, the lookup and the dialect, so all three must outlive the
    // Translator; TranslateDml keeps them alive for the whole call.
    Translator(const SqlStatement &statement, const SchemaLookup &lookup, const DmlDialect &dialect)
        : m_tokens(statement.tokens), m_kind(statement.kind), m_lookup(lookup), m_dialect(dialect)
    {
        m_result.verb = statementVerb(m_kind);
    }

    // The order matters: findNumberedTables reads the references findTables records, prepareInsert
    // needs m_targetNumber to reject an INSERT into a numbered table without VALUES, and
    // emitTokens reads everything the earlier passes set.
    TranslatedDml run()
    {
        findTables();
        findNumberedTables();
        if (m_kind == SqlStatement::Insert)
            prepareInsert();
        if (m_kind == SqlStatement::Update) {
            checkIdentityNotUpdated();
            findSetClause();
        }
        emitTokens();
        return m_result;
    }

private:
    // Caches each lookup under the lower-cased name, so a table is looked up once however it is
    // cased or however often it is named. A reference it returns can be invalidated by a later
    // insert into the QHash, so callers use it before looking up another table.
    const TableSchema &schemaOf(const QString &table)
    {
        const QString key = table.toLower();
        auto it = m_schemas.find(key);
        if (it == m_schemas.end())
            it = m_schemas.insert(key, m_lookup(table));
        return *it;
    }

    // The tables the statement names: the target of INSERT/UPDATE/DELETE and
    // the FROM and JOIN tables.
    void findTables()
    {
        // Only top-level tokens count, so the tables of subqueries are neither recorded nor
        // rewritten.
        int depth = 0;
        bool inFrom = false;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            const SqlToken &token = m_tokens[i];
            if (token.isSymbol(u"("))
                ++depth;
            else if (token.isSymbol(u")"))
                --depth;
            if (depth != 0)
                continue;
            // The target sits right after the verb: UPDATE T, DELETE T without FROM, and INSERT T
            // or INSERT INTO T, whose name is at index 1 or, after INTO, at index 2.
            const bool targetPosition = (m_kind == SqlStatement::Update && i == 1)
                || (m_kind == SqlStatement::Insert && (i == 1 || (i == 2 && m_tokens[1].isWord(u"INTO"))))
                || (m_kind == SqlStatement::Delete && i == 1 && !token.isWord(u"FROM"));
            // FROM, JOIN, and a comma inside a FROM list each introduce a table name in the next
            // token, so FROM A, B records both A and B.
            if (token.isWord(u"FROM") || token.isWord(u"JOIN") || (inFrom && token.isSymbol(u","))) {
                inFrom = true;
                qsizetype next = i + 1;
                const QString name = ReadObjectName(m_tokens, next);
                addTable(name);
                // DELETE FROM T: T is the target.
                const bool deleteTarget = m_kind == SqlStatement::Delete && i == 1 && token.isWord(u"FROM");
                // The name starts after the keyword, hence i + 1; for DELETE FROM T the FROM is at
                // index 1 and marks T as the target.
                addReference(i + 1, next, name, deleteTarget);
            } else if (targetPosition) {
                qsizetype next = i;
                const QString name = ReadObjectName(m_tokens, next);
                addTable(name);
                addReference(i, next, name, true);
            } else if (token.isWord(u"WHERE") || token.isWord(u"ORDER") || token.isWord(u"GROUP")
                       || token.isWord(u"ON") || token.isWord(u"SET")) {
                // These keywords end a FROM list, so the commas of ORDER BY a, b or of a SET list
                // are not taken for tables.
                inFrom = false;
            }
        }
        // The first table named in the text becomes the result's main table.
        if (!m_tables.isEmpty())
            m_result.table = m_tables.first();
        m_result.tables = m_tables;
    }

    // Skips a name that could not be read: an empty one, or one that took no tokens.
    void addReference(qsizetype start, qsizetype end, const QString &name, bool target)
    {
        if (!name.isEmpty() && end > start)
            m_references.append({start, end, name, target});
    }

    // The tables that are names only: where the text names them, and what
    // it reads or writes instead.
    void findNumberedTables()
    {
        // Reading references are aliased kv_t1, kv_t2 and so on in order of appearance; a target
        // is written as its rows table, which the statement writes to directly.
        int alias = 0;
        for (const TableReference &reference : std::as_const(m_references)) {
            // Two checks: the name must have the numbered form and its schema must say it is
            // numbered; a name of that form without such a schema stays as written.
            if (!NumberedTables::parse(reference.name).isNumbered())
                continue;
            const TableSchema &schema = schemaOf(reference.name);
            if (!schema.isNumbered())
                continue;
            NumberedReference numbered{reference, schema, {}};
            numbered.writtenAs = reference.target ? m_dialect.quotedName(schema.rowsTable)
                                                  : m_dialect.quotedName(u"kv_t"_s + QString::number(++alias));
            // Keyed by the index of the name's first token, so emitTokens recognizes the reference
            // when it reaches that token.
            m_numbered.insert(reference.start, numbered);
            if (!m_result.numberedTables.contains(reference.name, Qt::CaseInsensitive))
                m_result.numberedTables.append(reference.name);
            // A numbered target's number and name are kept for the WHERE filter of UPDATE and
            // DELETE and for the number column of the rows an INSERT adds.
            if (reference.target) {
                m_targetNumber = schema.number;
                m_targetName = reference.name;
            }
        }
    }

    // Finds a numbered reference by its written name, compared case-insensitively, so that a
    // qualifier T in T.col can be written as the alias of T's rows.
    const NumberedReference *numberedNamed(const QString &name) const
    {
        for (const NumberedReference &numbered : m_numbered) {
            if (numbered.reference.name.compare(name, Qt::CaseInsensitive) == 0)
                return &numbered;
        }
        return nullptr;
    }

    // Binds a table's number as an INT literal and writes its placeholder; numberedTable records
    // which table the number belongs to.
    void addNumberBinding(qint64 number, const QString &table)
    {
        Binding binding;
        binding.source = Binding::NumberLiteral;
        binding.numberedTable = table;
        binding.literal = QString::number(number);
        binding.column = ColumnType::fromDeclared(u"INT"_s);
        m_result.bindings.append(binding);
        m_result.sql += m_dialect.placeholder(int(m_result.bindings.size()));
    }

    QString numberColumn() const { return m_dialect.quotedName(NumberedTables::NumberColumn); }

    // The rows of one numbered table, as a table of the FROM clause.
    void emitNumberedRows(qsizetype &i)
    {
        const NumberedReference &numbered = m_numbered[i];
        QStringList columns;
        for (const TableColumn &column : numbered.schema.columns)
            columns.append(m_dialect.quotedName(column.name));
        m_result.sql += u"(SELECT "_s + columns.join(u", "_s) + u" FROM "_s
            + m_dialect.quotedName(numbered.schema.rowsTable) + u" WHERE "_s + numberColumn() + u" = "_s;
        addNumberBinding(numbered.schema.number, numbered.reference.name);
        m_result.sql += u" ORDER BY "_s + m_dialect.quotedName(NumberedTables::LineColumn) + u')';
        // Leaves i on the name's last token, so the caller's ++i moves past the whole name.
        i = numbered.reference.end - 1;
        // When the text gives its own alias (FROM T x or FROM T AS x) that alias follows and names
        // the subquery; otherwise writtenAs names it, the same name emitNumberedPart writes for
        // qualifiers.
        if (!followedByAlias(numbered.reference.end))
            m_result.sql += u" AS "_s + numbered.writtenAs;
    }

    // True when the token at i is AS, or a name that is none of the listed clause keywords and so
    // begins an alias; false at the end of the tokens and before any symbol such as a comma or
    // parenthesis.
    bool followedByAlias(qsizetype i) const
    {
        static const QStringList clauses{u"WHERE"_s, u"ORDER"_s, u"GROUP"_s, u"HAVING"_s, u"JOIN"_s,  u"INNER"_s,
                                         u"LEFT"_s,  u"RIGHT"_s, u"FULL"_s,  u"CROSS"_s,  u"OUTER"_s, u"ON"_s,
                                         u"UNION"_s, u"EXCEPT"_s, u"INTERSECT"_s, u"SET"_s, u"OPTION"_s};
        if (i >= m_tokens.size())
            return false;
        const SqlToken &token = m_tokens[i];
        if (token.isWord(u"AS"))
            return true;
        if (!token.isName())
            return false;
        for (const QString &clause : clauses) {
            if (token.isWord(clause))
                return false;
        }
        return true;
    }

    // Keeps each table once, compared case-insensitively, in order of first appearance.
    void addTable(const QString &name)
    {
        if (!name.isEmpty() && !m_tables.contains(name, Qt::CaseInsensitive))
            m_tables.append(name);
    }

    // Searches the statement's tables in order and returns the first column of that name, so a
    // name present in two joined tables resolves to the earlier table's column; null when no table
    // has it.
    const TableColumn *findColumn(const QString &name)
    {
        for (const QString &table : std::as_const(m_tables)) {
            if (const TableColumn *column = schemaOf(table).column(name))
                return column;
        }
        return nullptr;
    }

    // The column a value at index i meets, if any.
    QString contextColumn(qsizetype i) const
    {
        if (const auto it = m_insertColumns.constFind(i); it != m_insertColumns.constEnd())
            return *it;
        if (i >= 2 && isComparison(m_tokens[i - 1])) {
            qsizetype nameIndex = i - 2;
            // In x NOT LIKE 'a%' the token before LIKE is NOT, so the name is one further back.
            if (m_tokens[i - 1].isWord(u"LIKE") && m_tokens[nameIndex].isWord(u"NOT") && nameIndex > 0)
                --nameIndex;
            if (m_tokens[nameIndex].isName())
                return m_tokens[nameIndex].text;
        }
        if (i + 2 < m_tokens.size() && isComparison(m_tokens[i + 1]) && m_tokens[i + 2].isName()
            && !(i + 3 < m_tokens.size() && m_tokens[i + 3].isSymbol(u".")))
            return m_tokens[i + 2].text;
        return {};
    }

    // INSERT INTO T [(columns)] VALUES (values)[, (values)]
    void prepareInsert()
    {
        // The table name follows INTO at index 2, or the verb at index 1 when INTO is left out.
        qsizetype i = m_tokens[1].isWord(u"INTO") ? 2 : 1;
        const QString table = ReadObjectName(m_tokens, i);
        // An unreadable name is reported at the token where reading stopped, or at the last token
        // when the name ran to the end.
        if (table.isEmpty())
            ThrowSyntaxError(i < m_tokens.size() ? m_tokens[i] : m_tokens.last());
        const TableSchema &schema = schemaOf(table);
        QStringList columns;
        // An explicit column list: only names and commas may appear before the closing
        // parenthesis, and ++i then steps past it. Its position is kept so a numbered target can
        // put its number column first.
        if (i < m_tokens.size() && m_tokens[i].isSymbol(u"(")) {
            m_insertColumnListAt = i;
            for (++i; i < m_tokens.size() && !m_tokens[i].isSymbol(u")"); ++i) {
                if (m_tokens[i].isName())
                    columns.append(m_tokens[i].text);
                else if (!m_tokens[i].isSymbol(u","))
                    ThrowSyntaxError(m_tokens[i]);
            }
            ++i;
        } else if (schema.exists()) {
            // Without a column list the values fill every column but the identity.
            for (const TableColumn &column : schema.columns) {
                // For a table Id IDENTITY, Name, Price the implicit list is Name, Price, which
                // emitTokens writes before the token at m_implicitColumnsAt (the token after the
                // table name).
                if (!column.type.identity)
                    columns.append(column.name);
            }
            m_implicitColumns = columns;
            m_implicitColumnsAt = i;
        }
        // insertsIdentity is set whenever the table has an identity column, listed or not; listing
        // it explicitly is refused with SQL Server's message.
        if (const TableColumn *identity = schema.identityColumn()) {
            m_result.insertsIdentity = true;
            m_result.identityColumn = identity->name;
            if (columns.contains(identity->name, Qt::CaseInsensitive))
                throw DatabaseError(u"Cannot insert explicit value for identity column in table '"_s + schema.name
                                    + u"' when IDENTITY_INSERT is set to OFF."_s);
        }
        // A numbered target takes its rows from VALUES only, since only VALUES groups get the
        // number bound into them.
        const bool withValues = i < m_tokens.size() && m_tokens[i].isWord(u"VALUES");
        if (!withValues && m_targetNumber >= 0)
            throw DatabaseError(u"The table '"_s + table + u"' takes rows from INSERT ... VALUES only on this server."_s);
        if (!withValues)
            return;
        mapValueGroups(i + 1, columns);
    }

    // Walks each parenthesized group of VALUES (...), (...), recording where each group starts and
    // which column each item fills by position. Only an item that is a single value token gets a
    // column: in (a, b) VALUES (1 + 2, @p), @p maps to b and the expression 1 + 2 maps to nothing;
    // items beyond the column list map to nothing either.
    void mapValueGroups(qsizetype i, const QStringList &columns)
    {
        while (i < m_tokens.size() && m_tokens[i].isSymbol(u"(")) {
            m_valueGroupStarts.insert(i);
            int depth = 0;
            int item = 0;
            qsizetype itemStart = i + 1;
            for (++i; i < m_tokens.size(); ++i) {
                const SqlToken &token = m_tokens[i];
                if (token.isSymbol(u"(")) {
                    ++depth;
                } else if (token.isSymbol(u")") && depth > 0) {
                    --depth;
                } else if (depth == 0 && (token.isSymbol(u",") || token.isSymbol(u")"))) {
                    if (i - itemStart == 1 && isValueToken(m_tokens[itemStart]) && item < columns.size())
                        m_insertColumns.insert(itemStart, columns[item]);
                    ++item;
                    itemStart = i + 1;
                    if (token.isSymbol(u")"))
                        break;
                }
            }
            // Steps past the group's closing parenthesis and the comma before the next group, if
            // any.
            ++i;
            if (i < m_tokens.size() && m_tokens[i].isSymbol(u","))
                ++i;
        }
    }

    // UPDATE T SET ... [FROM ...] [WHERE ...]: where values are assigned.
    void findSetClause()
    {
        int depth = 0;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].isSymbol(u"("))
                ++depth;
            else if (m_tokens[i].isSymbol(u")"))
                --depth;
            else if (depth == 0 && m_tokens[i].isWord(u"SET") && m_setStart < 0)
                m_setStart = i;
            else if (depth == 0 && m_setStart >= 0 && (m_tokens[i].isWord(u"WHERE") || m_tokens[i].isWord(u"FROM"))) {
                m_setEnd = i;
                return;
            }
        }
        m_setEnd = m_tokens.size();
    }

    // SET col = value, directly (not inside an expression).
    bool assignsAt(qsizetype i) const
    {
        if (m_insertColumns.contains(i))
            return true;
        return m_setStart >= 0 && i > m_setStart && i < m_setEnd && i >= 3 && m_tokens[i - 1].isSymbol(u"=")
            && m_tokens[i - 2].isName() && (m_tokens[i - 3].isWord(u"SET") || m_tokens[i - 3].isSymbol(u","));
    }

    // The column of "SET col = value" (an assignment, not a comparison).
    bool assignedAt(qsizetype i) const
    {
        return m_setStart >= 0 && i > m_setStart && i < m_setEnd && i + 1 < m_tokens.size()
            && m_tokens[i + 1].isSymbol(u"=") && (m_tokens[i - 1].isWord(u"SET") || m_tokens[i - 1].isSymbol(u","));
    }

    // Scans every name followed by = from SET up to WHERE or FROM, at any depth, and throws SQL
    // Server's message when it names an identity column of any of the statement's tables.
    void checkIdentityNotUpdated()
    {
        bool inSet = false;
        for (qsizetype i = 0; i + 1 < m_tokens.size(); ++i) {
            if (m_tokens[i].isWord(u"SET"))
                inSet = true;
            else if (m_tokens[i].isWord(u"WHERE") || m_tokens[i].isWord(u"FROM"))
                inSet = false;
            else if (inSet && m_tokens[i].isName() && m_tokens[i + 1].isSymbol(u"=")) {
                const TableColumn *column = findColumn(m_tokens[i].text);
                if (column && column->type.identity)
                    throw DatabaseError(u"Cannot update identity column '"_s + column->name + u"'."_s);
            }
        }
    }

    // The column the value meets gives the binding its name and type unless the value takes part
    // in LIKE. In WHERE Name LIKE @p, @p gets no column type and likePattern is set; in 'abc' LIKE
    // Name the literal also gets no type, though likePattern stays false because LIKE follows it.
    void addBinding(qsizetype i)
    {
        const SqlToken &token = m_tokens[i];
        Binding binding;
        const QString columnName = contextColumn(i);
        // A LIKE pattern stays text whatever the column's type.
        const bool pattern = (i >= 1 && m_tokens[i - 1].isWord(u"LIKE"))
            || (i + 1 < m_tokens.size() && m_tokens[i + 1].isWord(u"LIKE"));
        if (!columnName.isEmpty() && !pattern) {
            if (const TableColumn *column = findColumn(columnName)) {
                binding.columnName = column->name;
                binding.column = column->type;
            }
        }
        binding.assigns = assignsAt(i);
        binding.likePattern = i >= 1 && m_tokens[i - 1].isWord(u"LIKE");
        if (token.kind == SqlToken::Parameter) {
            binding.parameterName = token.text;
        } else {
            binding.source = token.kind == SqlToken::String ? Binding::TextLiteral : Binding::NumberLiteral;
            binding.literal = token.text;
        }
        m_result.bindings.append(binding);
        m_result.sql += m_dialect.placeholder(int(m_result.bindings.size()));
    }

    // SELECT TOP n ...: SQLite's LIMIT n at the end.
    QString takeTop(qsizetype &i) const
    {
        if (m_kind != SqlStatement::Select || i != 1 || !m_tokens[i].isWord(u"TOP") || i + 1 >= m_tokens.size())
            return {};
        qsizetype number = i + 1;
        const bool parenthesized = m_tokens[number].isSymbol(u"(");
        if (parenthesized)
            ++number;
        if (number >= m_tokens.size() || m_tokens[number].kind != SqlToken::Number)
            ThrowSyntaxError(m_tokens[i]);
        i = parenthesized ? number + 1 : number;
        return m_tokens[number].text;
    }

    // Whether the name at index i stands alone (not a part of "a.b") and
    // meets a comparison or LIKE; like tells which.
    bool meetsComparison(qsizetype i, bool &like) const
    {
        if ((i >= 1 && m_tokens[i - 1].isSymbol(u".")) || (i + 1 < m_tokens.size() && m_tokens[i + 1].isSymbol(u".")))
            return false;
        if (assignedAt(i))
            return false;
        if (i + 1 < m_tokens.size() && isComparison(m_tokens[i + 1])) {
            like = m_tokens[i + 1].isWord(u"LIKE");
            return true;
        }
        if (i + 2 < m_tokens.size() && m_tokens[i + 1].isWord(u"NOT") && m_tokens[i + 2].isWord(u"LIKE")) {
            like = true;
            return true;
        }
        if (i >= 1 && isComparison(m_tokens[i - 1]) && !m_tokens[i - 1].isWord(u"LIKE")) {
            like = false;
            return true;
        }
        return false;
    }

    // Lets the dialect wrap a compared column, telling it whether the column is text and whether
    // the comparison is LIKE; a name that no table knows counts as not text.
    QString writtenName(qsizetype i, const QString &written)
    {
        bool like = false;
        if (!m_dialect.rewritesComparedColumns() || !meetsComparison(i, like))
            return written;
        const TableColumn *column = findColumn(m_tokens[i].text);
        return m_dialect.comparedColumn(written, column && column->type.isText(), like);
    }

    // [NOT] LIKE in a dialect with an operator of its own; false when LIKE
    // stays as it is.
    bool emitLikeOperator(qsizetype &i)
    {
        const SqlToken &token = m_tokens[i];
        const bool negated = token.isWord(u"NOT") && i + 1 < m_tokens.size() && m_tokens[i + 1].isWord(u"LIKE");
        if (!negated && !token.isWord(u"LIKE"))
            return false;
        const QString written = m_dialect.likeOperator(negated);
        if (written.isEmpty())
            return false;
        if (negated)
            ++i;
        if (i + 1 >= m_tokens.size() || !isValueToken(m_tokens[i + 1]))
            throw DatabaseError(u"This server takes the pattern of LIKE as a value or parameter only."_s);
        m_result.sql += written;
        return true;
    }

    // The parts of the text that make a numbered table's statement one of
    // its stored table; true when the token at i was written.
    bool emitNumberedPart(qsizetype &i, int depth)
    {
        const SqlToken &token = m_tokens[i];
        if (const auto it = m_numbered.constFind(i); it != m_numbered.constEnd()) {
            if (it->reference.target) {
                m_result.sql += it->writtenAs;
                i = it->reference.end - 1;
            } else {
                emitNumberedRows(i);
            }
            return true;
        }
        if (m_numbered.isEmpty())
            return false;
        if (token.isName() && i + 1 < m_tokens.size() && m_tokens[i + 1].isSymbol(u".")) {
            if (const NumberedReference *numbered = numberedNamed(token.text)) {
                m_result.sql += numbered->writtenAs;
                return true;
            }
        }
        if (m_targetNumber < 0)
            return false;
        if (m_kind == SqlStatement::Insert && token.isSymbol(u"(")
            && (i == m_insertColumnListAt || m_valueGroupStarts.contains(i))) {
            m_result.sql += u"( "_s;
            if (i == m_insertColumnListAt)
                m_result.sql += numberColumn();
            else
                addNumberBinding(m_targetNumber, m_targetName);
            m_result.sql += u" ,"_s;
            return true;
        }
        if ((m_kind == SqlStatement::Update || m_kind == SqlStatement::Delete) && depth == 0 && token.isWord(u"WHERE")
            && !m_filterOpen) {
            m_result.sql += u"WHERE "_s + numberColumn() + u" = "_s;
            addNumberBinding(m_targetNumber, m_targetName);
            m_result.sql += u" AND ("_s;
            m_filterOpen = true;
            return true;
        }
        return false;
    }

    // Ends the filter of a numbered UPDATE or DELETE target: it closes the parenthesis opened at
    // WHERE or, when the statement had no top-level WHERE, appends WHERE number = ? so that only
    // that table's rows are touched.
    void closeNumberedFilter()
    {
        if (m_targetNumber < 0 || (m_kind != SqlStatement::Update && m_kind != SqlStatement::Delete))
            return;
        if (m_filterOpen) {
            m_result.sql += u" )"_s;
            return;
        }
        m_result.sql += u" WHERE "_s + numberColumn() + u" = "_s;
        addNumberBinding(m_targetNumber, m_targetName);
    }

    void emitTokens()
    {
        QString limit;
        int depth = 0;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            // takeTop is tried until it yields, but it matches only at index 1.
            if (limit.isEmpty()) {
                limit = takeTop(i);
                if (!limit.isEmpty())
                    continue;
            }
            const SqlToken &token = m_tokens[i];
            // One space between written tokens and none before the first.
            if (!m_result.sql.isEmpty())
                m_result.sql += u' ';
            // A "(" written by emitNumberedPart still counts toward depth, since its matching ")"
            // is counted below.
            if (emitNumberedPart(i, depth)) {
                if (token.isSymbol(u"("))
                    ++depth;
                continue;
            }
            if (token.isSymbol(u"("))
                ++depth;
            else if (token.isSymbol(u")"))
                --depth;
            // The implicit column list goes just before the token that followed the table name,
            // led by the number column for a numbered target.
            if (i == m_implicitColumnsAt && !m_implicitColumns.isEmpty()) {
                QStringList quoted;
                if (m_targetNumber >= 0)
                    quoted.append(numberColumn());
                for (const QString &column : std::as_const(m_implicitColumns))
                    quoted.append(m_dialect.quotedName(column));
                m_result.sql += u'(' + quoted.join(u", "_s) + u") "_s;
            }
            // "dbo.Table": the schema part has no meaning here.
            if (token.isName() && token.text.compare(u"dbo", Qt::CaseInsensitive) == 0 && i + 1 < m_tokens.size()
                && m_tokens[i + 1].isSymbol(u".")) {
                // This ++i and the loop's ++i drop both dbo and the dot, leaving the table name.
                ++i;
                continue;
            }
            // A number meeting a column is bound so it carries the column's type; other numbers,
            // such as the 1 in b + 1, stay literal text.
            const bool numberWithColumn = token.kind == SqlToken::Number && !contextColumn(i).isEmpty();
            if (token.kind == SqlToken::Parameter || token.kind == SqlToken::String || numberWithColumn) {
                addBinding(i);
            } else if (emitLikeOperator(i)) {
                continue;
            } else if (token.kind == SqlToken::QuotedIdentifier) {
                m_result.sql += writtenName(i, m_dialect.quotedName(token.text));
            } else if (token.isSymbol(u"!<")) {
                m_result.sql += u">="_s;
            } else if (token.isSymbol(u"!>")) {
                m_result.sql += u"<="_s;
            } else if (token.kind == SqlToken::Word && token.text.startsWith(u'@')) {
                // SQLite would take it for a parameter of its own and bind NULL.
                throw DatabaseError(u"Must declare the scalar variable \""_s + token.display() + u"\"."_s);
            } else if (token.kind == SqlToken::Word && i + 1 < m_tokens.size() && m_tokens[i + 1].isSymbol(u"(")) {
                // A word followed by "(" is a function call, its name mapped by the dialect.
                m_result.sql += m_dialect.functionName(token.text);
            } else if (token.kind == SqlToken::Word
                       && (token.text.contains(u'@') || token.text.contains(u'#') || token.text.contains(u'$'))) {
                // Words holding @, # or $ anywhere but at the start are quoted as identifiers.
                m_result.sql += writtenName(i, m_dialect.quotedName(token.text));
            } else if (token.isName()) {
                m_result.sql += writtenName(i, m_dialect.plainWord(token.text));
            } else {
                // Keywords pass through plainWord; symbols and any other tokens are written as
                // they stand.
                m_result.sql += token.kind == SqlToken::Word ? m_dialect.plainWord(token.text) : token.text;
            }
        }
        // The numbered filter closes before LIMIT, so LIMIT stays the last clause.
        closeNumberedFilter();
        if (!limit.isEmpty())
            m_result.sql += u" LIMIT "_s + limit;
    }

    const SqlTokens &m_tokens;
    SqlStatement::Kind m_kind;
    const SchemaLookup &m_lookup;
    const DmlDialect &m_dialect;
    TranslatedDml m_result;
    QStringList m_tables;
    QHash<QString, TableSchema> m_schemas;
    // Token index of a single value of INSERT VALUES, mapped to the column it fills.
    QHash<qsizetype, QString> m_insertColumns;
    QStringList m_implicitColumns;
    // Index of the token before which the implicit INSERT column list is written; -1 when there is
    // none.
    qsizetype m_implicitColumnsAt = -1;
    // The SET range found by findSetClause; both stay -1 outside UPDATE.
    qsizetype m_setStart = -1;
    qsizetype m_setEnd = -1;

    QList<TableReference> m_references;
    QHash<qsizetype, NumberedReference> m_numbered; // by the index of the name
    // -1 when the target is not a numbered table; every numbered rewrite of the target checks for
    // >= 0.
    qint64 m_targetNumber = -1;
    QString m_targetName;
    // Index of the "(" of INSERT's column list, -1 without one.
    qsizetype m_insertColumnListAt = -1;
    // Index of the "(" of each VALUES group.
    QSet<qsizetype> m_valueGroupStarts;
    // Set once the top-level WHERE of a numbered target has been rewritten, so only that first
    // WHERE opens a filter.
    bool m_filterOpen = false;
};

} // namespace

// SQLite gives a bare "?" the number after the largest so far, so the n-th
// placeholder of the text is the n-th value. Written as "?n" it would be
// looked up among the numbers already used, for each one: a statement with
// thousands of values would take quadratic time to prepare.
QString DmlDialect::placeholder(int) const
{
    return u"?"_s;
}

// ISNULL becomes SQLite's IFNULL and LEN becomes kv_len, compared case-insensitively; other names
// pass as written.
QString DmlDialect::functionName(const QString &name) const
{
    if (name.compare(u"ISNULL", Qt::CaseInsensitive) == 0)
        return u"IFNULL"_s;
    if (name.compare(u"LEN", Qt::CaseInsensitive) == 0)
        return u"kv_len"_s;
    return name;
}

// Names are quoted by QuoteIdentifier, whatever the case or characters of the name.
QString DmlDialect::quotedName(const QString &name) const
{
    return QuoteIdentifier(name);
}

// The default dialect writes words exactly as written.
QString DmlDialect::plainWord(const QString &word) const
{
    return word;
}

// The default leaves compared columns as written.
QString DmlDialect::comparedColumn(const QString &written, bool, bool) const
{
    return written;
}

// An empty operator tells emitLikeOperator to keep LIKE as written.
QString DmlDialect::likeOperator(bool) const
{
    return {};
}

// One shared instance, a function-local static that C++ initializes once, on the first call.
const DmlDialect &SqliteDialect()
{
    static const DmlDialect dialect;
    return dialect;
}

// Each call runs a fresh Translator; any errors it raises while translating propagate to the
// caller as exceptions.
TranslatedDml TranslateDml(const SqlStatement &statement, const SchemaLookup &lookup, const DmlDialect &dialect)
{
    return Translator(statement, lookup, dialect).run();
}
