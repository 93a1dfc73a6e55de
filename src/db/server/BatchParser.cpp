/*
 * Turns a batch's text into classified statements and reads the names out of the few statement
 * forms that carry one. ParseBatch tokenizes the text, rejects a USE line that carries anything
 * more, then walks the tokens while tracking parenthesis depth. It closes a statement at a
 * top-level ';' or at a statement keyword that does not continue the current one, and finish
 * classifies it and checks how it ends. The name readers check their statement's form token by
 * token and throw DatabaseError near the first token that does not fit. Every check throws before
 * a list is returned, so a caller gets either all statements or an error.
 */
#include "BatchParser.h"

#include "db/DatabaseError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// EXEC and EXECUTE split statements here, but classify has no case for them, so they become
// Unsupported.
bool isStatementStart(const SqlToken &token)
{
    static const QStringList words = {u"USE"_s,    u"CREATE"_s, u"DROP"_s,  u"INSERT"_s, u"UPDATE"_s,  u"DELETE"_s,
                                      u"SELECT"_s, u"ALTER"_s,  u"BEGIN"_s, u"COMMIT"_s, u"ROLLBACK"_s,
                                      u"EXEC"_s,   u"EXECUTE"_s};
    return token.kind == SqlToken::Word && words.contains(token.text, Qt::CaseInsensitive);
}

// INSERT ... SELECT keeps its SELECT, ALTER TABLE t ALTER COLUMN its second
// ALTER.
bool continuesStatement(const SqlTokens &current, const SqlToken &token)
{
    // With nothing collected yet, the keyword always starts a new statement.
    if (current.isEmpty())
        return false;
    if (token.isWord(u"SELECT"))
        return current.first().isWord(u"INSERT");
    if (token.isWord(u"ALTER")) {
        // For "ALTER TABLE t ALTER COLUMN c INT", the second ALTER sees a count of 1 and stays in
        // the statement; a third ALTER would see 2 and start a new one.
        const auto alters = std::count_if(current.cbegin(), current.cend(),
                                          [](const SqlToken &t) { return t.isWord(u"ALTER"); });
        return current.size() >= 3 && current.first().isWord(u"ALTER") && current[1].isWord(u"TABLE") && alters == 1;
    }
    return false;
}

// A statement may end in a name, a closing parenthesis or '*' (as in SELECT *), or one of NULL,
// ASC, DESC and END; ending in another reserved word such as FROM, or in a symbol such as '=', is
// refused. Numbers, strings and parameters can always end one.
bool canEndStatement(const SqlToken &token)
{
    if (token.kind == SqlToken::Word)
        return !IsReservedWord(token.text) || token.isWord(u"NULL") || token.isWord(u"ASC")
            || token.isWord(u"DESC") || token.isWord(u"END");
    if (token.kind == SqlToken::Symbol)
        return token.text == u")" || token.text == u"*";
    return true;
}

// Only the first two tokens decide the kind; the rest is checked later by the statement's own
// reader. The flag guards tokens[1] for one-word statements such as "COMMIT".
SqlStatement::Kind classify(const SqlTokens &tokens)
{
    const SqlToken &first = tokens.first();
    const bool second = tokens.size() > 1;
    if (first.isWord(u"USE"))
        return SqlStatement::Use;
    if (first.isWord(u"CREATE") && second && tokens[1].isWord(u"DATABASE"))
        return SqlStatement::CreateDatabase;
    if (first.isWord(u"DROP") && second && tokens[1].isWord(u"DATABASE"))
        return SqlStatement::DropDatabase;
    if (first.isWord(u"CREATE") && second && tokens[1].isWord(u"TABLE"))
        return SqlStatement::CreateTable;
    if (first.isWord(u"DROP") && second && tokens[1].isWord(u"TABLE"))
        return SqlStatement::DropTable;
    if (first.isWord(u"ALTER") && second && tokens[1].isWord(u"TABLE"))
        return SqlStatement::AlterTable;
    if (first.isWord(u"INSERT"))
        return SqlStatement::Insert;
    if (first.isWord(u"UPDATE"))
        return SqlStatement::Update;
    if (first.isWord(u"DELETE"))
        return SqlStatement::Delete;
    if (first.isWord(u"SELECT"))
        return SqlStatement::Select;
    if (first.isWord(u"BEGIN"))
        return SqlStatement::BeginTransaction;
    if (first.isWord(u"COMMIT"))
        return SqlStatement::CommitTransaction;
    if (first.isWord(u"ROLLBACK"))
        return SqlStatement::RollbackTransaction;
    return SqlStatement::Unsupported;
}

bool isTransactionStatement(SqlStatement::Kind kind)
{
    return kind == SqlStatement::BeginTransaction || kind == SqlStatement::CommitTransaction
        || kind == SqlStatement::RollbackTransaction;
}

// Called on an empty statement, as for ";;" or a lone ';', it adds nothing. After the move, clear
// leaves current empty so the caller can keep appending to it.
void finish(QList<SqlStatement> &statements, SqlTokens &current, const std::optional<SqlToken> &terminator)
{
    if (current.isEmpty())
        return;
    SqlStatement statement;
    statement.tokens = std::move(current);
    statement.terminator = terminator;
    current.clear();
    statement.kind = classify(statement.tokens);
    // Transaction statements are checked in full by TransactionNameOf, which throws on a bad form;
    // the name it returns is not needed here.
    if (isTransactionStatement(statement.kind))
        TransactionNameOf(statement);
    else if (!canEndStatement(statement.tokens.last()))
        ThrowSyntaxErrorAtEnd(statement);
    statements.append(std::move(statement));
}

// Kinds that stand for a single value, used to refuse two values in a row.
bool isValue(const SqlToken &token)
{
    return token.kind == SqlToken::Number || token.kind == SqlToken::String || token.kind == SqlToken::Parameter;
}

// The program writes "USE " + name + ";" as a line of its own. A USE that
// begins a line must end it, so that a database name can never carry a
// second statement ("NameDb; DELETE FROM Customers").
void checkUseLines(const SqlTokens &tokens)
{
    // Runs over the whole batch before any splitting, so a bad line stops every statement. For
    // "USE NameDb; DELETE FROM Customers", end moves past the name and the ';' to DELETE, which
    // does not start a line, so it throws. The name at i + 1 is checked later by UsedDatabaseOf.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord(u"USE") || !tokens[i].startsLine)
            continue;
        qsizetype end = i + 2; // after the name
        if (end < tokens.size() && tokens[end].isSymbol(u";"))
            ++end;
        if (end < tokens.size() && !tokens[end].startsLine)
            ThrowSyntaxError(tokens[end]);
    }
}

} // namespace

// Reserved words are reported upper-cased after "the keyword"; any other token is reported by its
// display text.
void ThrowSyntaxError(const SqlToken &token)
{
    if (token.kind == SqlToken::Word && IsReservedWord(token.text))
        throw DatabaseError(u"Incorrect syntax near the keyword '"_s + token.text.toUpper() + u"'."_s);
    throw DatabaseError(u"Incorrect syntax near '"_s + token.display() + u"'."_s);
}

void ThrowSyntaxErrorAtEnd(const SqlStatement &statement)
{
    // The ';' is the closer place to name when there is one, so "BEGIN;" is reported near ';' and
    // "BEGIN" near BEGIN.
    ThrowSyntaxError(statement.terminator ? *statement.terminator : statement.tokens.last());
}

QList<SqlStatement> ParseBatch(const QString &text)
{
    const SqlTokens tokens = TokenizeSql(text);
    checkUseLines(tokens);
    QList<SqlStatement> statements;
    SqlTokens current;
    int depth = 0;
    for (const SqlToken &token : tokens) {
        // "1.2.3" reads as 1.2 and .3; two values in a row are never T-SQL.
        if (!current.isEmpty() && isValue(current.last()) && isValue(token))
            ThrowSyntaxError(token);
        // A top-level ';' ends the statement and is kept as its terminator.
        if (depth == 0 && token.isSymbol(u";")) {
            finish(statements, current, token);
            continue;
        }
        // A keyword inside parentheses, as in a subquery's SELECT, never splits the statement.
        if (depth == 0 && isStatementStart(token) && !continuesStatement(current, token))
            finish(statements, current, std::nullopt);
        // Each statement must open with a statement keyword, so a batch that starts with "FROM t"
        // throws at FROM.
        if (current.isEmpty() && !isStatementStart(token))
            ThrowSyntaxError(token);
        if (token.isSymbol(u"("))
            ++depth;
        // A ')' with no matching '(' drops depth below zero and throws.
        if (token.isSymbol(u")") && --depth < 0)
            ThrowSyntaxError(token);
        current.append(token);
    }
    // Depth above zero means a '(' was appended and never closed; ';' and keywords do not finish a
    // statement at that depth, so current still holds tokens.
    if (depth > 0)
        ThrowSyntaxError(current.last());
    finish(statements, current, std::nullopt);
    return statements;
}

// "COMMIT" returns empty while a bare "BEGIN" throws; "ROLLBACK WORK" returns empty; "BEGIN TRAN
// t1" returns "t1"; "COMMIT TRAN t1 x" throws at x.
QString TransactionNameOf(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    const bool begin = statement.kind == SqlStatement::BeginTransaction;
    if (tokens.size() == 1) {
        if (begin)
            ThrowSyntaxErrorAtEnd(statement);
        return {};
    }
    const bool transactionWord = tokens[1].isWord(u"TRAN") || tokens[1].isWord(u"TRANSACTION");
    if (!begin && tokens[1].isWord(u"WORK")) {
        if (tokens.size() > 2)
            ThrowSyntaxError(tokens[2]);
        return {};
    }
    if (!transactionWord)
        ThrowSyntaxError(tokens[1]);
    if (tokens.size() == 2)
        return {};
    if (!tokens[2].isName())
        ThrowSyntaxError(tokens[2]);
    if (tokens.size() > 3)
        ThrowSyntaxError(tokens[3]);
    const QString name = tokens[2].text;
    // A name of 33 characters is refused, and the message quotes its first 32.
    if (name.size() > 32)
        throw DatabaseError(u"The identifier that starts with '"_s + name.left(32)
                            + u"' is too long. Maximum length is 32."_s);
    return name;
}

// For "dbo.T" it returns "T" and moves i by three; for "a.b.c" it returns "c". A trailing '.' with
// no name after it is left at i for the caller to reject.
QString ReadObjectName(const SqlTokens &tokens, qsizetype &i)
{
    if (i >= tokens.size() || !tokens[i].isName())
        return {};
    QString name = tokens[i].text;
    ++i;
    while (i + 1 < tokens.size() && tokens[i].isSymbol(u".") && tokens[i + 1].isName()) {
        name = tokens[i + 1].text; // schema and database parts are ignored
        i += 2;
    }
    return name;
}

bool IsSystemDatabase(const QString &name)
{
    static const QStringList names = {u"master"_s, u"model"_s, u"msdb"_s, u"tempdb"_s};
    // Trimmed and compared without case, so " Master " counts as a system database.
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

// Accepts exactly USE and one name; "USE" alone is reported at its end.
QString UsedDatabaseOf(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 2)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[1].isName())
        ThrowSyntaxError(tokens[1]);
    if (tokens.size() > 2)
        ThrowSyntaxError(tokens[2]);
    return tokens[1].text;
}

// Tokens after the name are not checked here, which leaves room for an ON clause. A quoted empty
// name such as [] passes isName but is empty after trimming.
QString CreatedDatabaseOf(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 3)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[2].isName())
        ThrowSyntaxError(tokens[2]);
    const QString name = tokens[2].text;
    if (name.trimmed().isEmpty())
        throw DatabaseError(u"An object or column name is missing or empty. For SELECT INTO statements, verify each "
                            "column has a name. For other statements, look for empty alias names. Aliases defined as "
                            "\"\" or [] are not allowed. Change the alias to a valid name."_s);
    if (name.size() > 128)
        throw DatabaseError(u"The identifier that starts with '"_s + name.left(128)
                            + u"' is too long. Maximum length is 128."_s);
    if (IsSystemDatabase(name))
        throw DatabaseError(u"Database '"_s + name + u"' already exists. Choose a different database name."_s);
    return name;
}

// Unlike CREATE, DROP DATABASE takes nothing after the name.
QString DroppedDatabaseOf(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 3)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[2].isName())
        ThrowSyntaxError(tokens[2]);
    if (tokens.size() > 3)
        ThrowSyntaxError(tokens[3]);
    const QString name = tokens[2].text;
    if (IsSystemDatabase(name))
        throw DatabaseError(u"Cannot drop the database '"_s + name + u"' because it is a system database."_s);
    return name;
}

// Reading starts after DROP TABLE. "DROP TABLE" alone throws at TABLE, and "DROP TABLE a," throws
// at the trailing ',' because no name follows. A list ends only when the tokens run out right
// after a name.
QStringList DroppedTablesOf(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    qsizetype i = 2;
    if (i + 1 < tokens.size() && tokens[i].isWord(u"IF") && tokens[i + 1].isWord(u"EXISTS"))
        ThrowSyntaxError(tokens[i]);
    QStringList names;
    while (true) {
        const QString name = ReadObjectName(tokens, i);
        if (name.isEmpty())
            ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
        names.append(name);
        if (i >= tokens.size())
            return names;
        if (!tokens[i].isSymbol(u","))
            ThrowSyntaxError(tokens[i]);
        ++i;
    }
}
