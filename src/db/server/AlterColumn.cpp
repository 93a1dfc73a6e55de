/*
 * Reads an ALTER TABLE … ALTER COLUMN statement from its tokens into an AlteredColumn, checks
 * whether a change of type can be made, and words its errors as SQL Server does. ParseAlterColumn
 * moves one index forward through the tokens in this order: table name, the words ALTER COLUMN,
 * the column name, the type name with any arguments in parentheses, then COLLATE, NULL and NOT
 * NULL clauses. CheckColumnChangeIsSupported is a separate call that takes the column's old and
 * new types. The message functions only build text.
 */
#include "AlterColumn.h"

#include "db/DatabaseError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void throwUnsupportedForm()
{
    throw DatabaseError(u"Of ALTER TABLE this server runs only ALTER TABLE table ALTER COLUMN column type "
                        "[NULL | NOT NULL]."_s);
}

} // namespace

AlteredColumn ParseAlterColumn(const SqlStatement &statement)
{
    const SqlTokens &tokens = statement.tokens;
    // Only the second token is checked here: it must be TABLE. The first token is not looked at.
    if (tokens.size() < 2 || !tokens[1].isWord(u"TABLE"))
        throwUnsupportedForm();
    qsizetype i = 2;
    AlteredColumn altered;
    // ReadObjectName moves i past the name. An empty result means no name could be read at i.
    altered.tableName = ReadObjectName(tokens, i);
    if (altered.tableName.isEmpty())
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    if (i + 1 >= tokens.size() || !tokens[i].isWord(u"ALTER") || !tokens[i + 1].isWord(u"COLUMN"))
        throwUnsupportedForm();
    i += 2;
    if (i >= tokens.size() || !tokens[i].isName())
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    altered.column.name = tokens[i++].text;
    if (i >= tokens.size() || tokens[i].kind != SqlToken::Word)
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    const QString typeName = tokens[i++].text;
    QStringList arguments;
    // Arguments are the tokens between the parentheses, with the commas left out. For example,
    // DECIMAL(10, 2) gives the type name DECIMAL and the arguments "10" and "2".
    if (i < tokens.size() && tokens[i].isSymbol(u"(")) {
        for (++i; i < tokens.size() && !tokens[i].isSymbol(u")"); ++i) {
            if (!tokens[i].isSymbol(u","))
                arguments.append(tokens[i].text);
        }
        // Reaching the end without ")" is a syntax error at the end of the statement.
        if (i >= tokens.size())
            ThrowSyntaxErrorAtEnd(statement);
        ++i;
    }
    altered.column.type = ColumnType::fromTypeName(typeName, arguments);
    if (altered.column.type.kind == ColumnType::Unknown)
        throw DatabaseError(u"Cannot find data type "_s + typeName + u"."_s);
    while (i < tokens.size()) {
        // The collation and its name are skipped and not kept. A COLLATE that is the last token
        // falls through to the syntax error.
        if (tokens[i].isWord(u"COLLATE") && i + 1 < tokens.size()) {
            i += 2;
        } else if (tokens[i].isWord(u"NULL")) {
            // If NULL and NOT NULL are both written, the last one wins.
            altered.column.notNull = false;
            ++i;
        } else if (tokens[i].isWord(u"NOT") && i + 1 < tokens.size() && tokens[i + 1].isWord(u"NULL")) {
            altered.column.notNull = true;
            i += 2;
        } else {
            ThrowSyntaxError(tokens[i]);
        }
    }
    return altered;
}

void CheckColumnChangeIsSupported(const QString &column, const ColumnType &from, const ColumnType &to)
{
    // Only two changes pass: integer to text and text to text. Every other pair of kinds throws,
    // and the message names both types.
    const bool supported = to.kind == ColumnType::Text
        && (from.kind == ColumnType::Integer || from.kind == ColumnType::Text);
    if (!supported)
        throw DatabaseError(u"Changing column '"_s + column + u"' from "_s + from.name + u" to "_s + to.name
                            + u" is not supported by this server: a column can change to a text type from a whole "
                              "number or from text."_s);
}

QString AlterMissingTableMessage(const QString &table)
{
    return u"Cannot find the object \""_s + table
        + u"\" because it does not exist or you do not have permissions."_s;
}

QString AlterMissingColumnMessage(const QString &column, const QString &table)
{
    return u"ALTER TABLE ALTER COLUMN failed because column '"_s + column + u"' does not exist in table '"_s + table
        + u"'."_s;
}

QString AlterDependedOnColumnMessage(const QString &column)
{
    return u"ALTER TABLE ALTER COLUMN "_s + column
        + u" failed because one or more objects access this column."_s;
}
