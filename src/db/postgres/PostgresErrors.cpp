/*
 * Turns a failed libpq result into a PostgresFailure and that failure into a message worded as SQL
 * Server would word it. ReadFailure gathers the SQLSTATE, the texts and the connection state;
 * ServerMessage then chooses a message by SQLSTATE. Timeouts and lost connections are checked
 * first, then constraint, range, name, syntax and conflict cases; any other state falls back to
 * the server's own text. Names are given back as the statement wrote them, using the
 * FailedStatement's tables, its name tokens and its schema callback.
 */
#include "PostgresErrors.h"

#include "PostgresStatements.h"
#include "PostgresValues.h"
#include "PostgresWait.h"

#include <QRegularExpression>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// PQresultErrorField gives null for a field the result lacks; that becomes an empty string.
QString field(const pg_result *result, int code)
{
    const char *value = PQresultErrorField(result, code);
    return value ? QString::fromUtf8(value) : QString();
}

QString quotedIn(const QString &message, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The name as the statement wrote it, for one PostgreSQL stores in lower case.
QString asWritten(const QString &stored, const QStringList &names)
{
    // The first case-insensitive match wins: stored "orders" with names {"Orders"} gives "Orders";
    // with no match the stored name is returned as it is.
    for (const QString &name : names) {
        if (name.toLower() == stored)
            return name;
    }
    return stored;
}

QStringList namesOf(const SqlTokens &tokens)
{
    QStringList names;
    // Only name tokens are kept, so keywords and literals never match a column.
    for (const SqlToken &token : tokens) {
        if (token.isName())
            names.append(token.text);
    }
    return names;
}

QString declaredTable(const FailedStatement &statement, QString stored)
{
    // The stored table of numbered tables is never named: the statement's table is.
    if (stored.startsWith(u"kv_rows_"))
        stored.clear();
    // With no usable stored name, the statement's table is folded to lower case and matched back;
    // the schema's own spelling wins when the table exists.
    const QString written = asWritten(stored.isEmpty() ? statement.context.table.toLower() : stored, statement.tables);
    const TableSchema schema = statement.schema ? statement.schema(written) : TableSchema{};
    return schema.exists() && !schema.name.isEmpty() ? schema.name : written;
}

QString duplicateKey(const PostgresFailure &failure, const FailedStatement &statement)
{
    const QString table = declaredTable(statement, failure.table);
    // Without an indexComment callback the comment is empty, and the key comment read from it is
    // what DuplicateKeyMessage gets.
    const QString comment = statement.indexComment ? statement.indexComment(failure.constraint) : QString();
    const PostgresStatements::KeyComment key = PostgresStatements::readKeyComment(comment);
    return DuplicateKeyMessage(key.unique, table, key.columns, statement.context);
}

QString notNull(const PostgresFailure &failure, const FailedStatement &statement)
{
    const QString table = declaredTable(statement, failure.table);
    QString column = failure.column;
    // The schema's declared column name replaces the server's lower-case one when the column is
    // found.
    if (statement.schema) {
        if (const TableColumn *declared = statement.schema(table).column(failure.column))
            column = declared->name;
    }
    return NotNullMessage(column, table, statement.context);
}

QString syntaxError(const QString &message)
{
    // A message naming no token, such as one at the end of input, gets the generic wording.
    static const QRegularExpression near(u"syntax error at or near \"(.*)\""_s);
    const QRegularExpressionMatch match = near.match(message);
    if (match.hasMatch())
        return u"Incorrect syntax near '"_s + QuotedInMessage(match.captured(1)) + u"'."_s;
    return u"Incorrect syntax near the end of the statement."_s;
}

QString overflow(const QString &from, const QString &type)
{
    return u"Arithmetic overflow error converting "_s + from + u" to data type "_s + type + u"."_s;
}

// An identity's numbers end at its type's largest value, which the
// server's message names: "reached maximum value of sequence "x" (255)".
QString identityType(const QString &message)
{
    static const QRegularExpression largest(u"\\((\\d+)\\)\\s*$"_s);
    const QString value = quotedIn(message, largest);
    // The digits in parentheses at the end decide, e.g. "(32767)" gives smallint; any other value,
    // or none, gives int.
    if (value == u"255")
        return u"tinyint"_s;
    if (value == u"32767")
        return u"smallint"_s;
    if (value == u"9223372036854775807")
        return u"bigint"_s;
    return u"int"_s;
}

// "smallint out of range", "integer out of range", ...
QString outOfRangeType(const QString &message)
{
    // Matched by message prefix: "integer out of range" gives int, and any prefix not listed gives
    // numeric.
    if (message.startsWith(u"smallint"))
        return u"smallint"_s;
    if (message.startsWith(u"integer"))
        return u"int"_s;
    if (message.startsWith(u"bigint"))
        return u"bigint"_s;
    return u"numeric"_s;
}

} // namespace

PostgresFailure ReadFailure(const pg_result *result, pg_conn *connection)
{
    PostgresFailure failure;
    // Without a result, every field stays empty and the message comes from the connection below.
    if (result) {
        failure.state = field(result, PG_DIAG_SQLSTATE);
        failure.message = field(result, PG_DIAG_MESSAGE_PRIMARY);
        failure.constraint = field(result, PG_DIAG_CONSTRAINT_NAME);
        failure.column = field(result, PG_DIAG_COLUMN_NAME);
        failure.table = field(result, PG_DIAG_TABLE_NAME);
    }
    if (failure.message.isEmpty())
        failure.message = QString::fromUtf8(PQerrorMessage(connection)).simplified();
    // The connection counts as lost when its status is not OK or the SQLSTATE class is 08 or 57P.
    failure.connectionLost = PQstatus(connection) != CONNECTION_OK || failure.state.startsWith(u"08")
        || failure.state.startsWith(u"57P");
    failure.timedOut = PostgresWait::timedOut(connection);
    // A timeout also counts as lost, so callers handle both alike; ServerMessage tests timedOut
    // first to keep the timeout's own message.
    failure.connectionLost = failure.connectionLost || failure.timedOut;
    return failure;
}

QString ServerMessage(const PostgresFailure &failure, const FailedStatement &statement)
{
    const QString &state = failure.state;
    const QString &message = failure.message;
    if (failure.timedOut)
        return PostgresWait::timeoutMessage();
    if (failure.connectionLost)
        return u"A transport-level error has occurred when sending the request to the server: "_s + message;
    if (state == u"23505")
        return duplicateKey(failure, statement);
    if (state == u"23502")
        return notNull(failure, statement);
    // Length-check constraints prefixed "kvlen_" and SQLSTATE 22001 both read as truncation.
    if ((state == u"23514" && failure.constraint.startsWith(u"kvlen_")) || state == u"22001")
        return u"String or binary data would be truncated."_s;
    if (state == u"23514" && failure.constraint == QLatin1StringView(PostgresValues::TinyIntRangeCheck))
        return overflow(u"expression"_s, u"tinyint"_s);
    if (state == u"2200H")
        return overflow(u"IDENTITY"_s, identityType(message));
    if (state == u"22003")
        return overflow(u"expression"_s, outOfRangeType(message));
    static const QRegularExpression relation(u"(?:relation|table) \"([^\"]*)\""_s);
    if (state == u"42P01") {
        // With DROP as the verb the message becomes SQL Server's "cannot drop" wording; any other
        // verb gets "Invalid object name".
        const QString table = QuotedInMessage(asWritten(quotedIn(message, relation), statement.tables));
        if (statement.context.verb == u"DROP")
            return u"Cannot drop the table '"_s + table + u"', because it does not exist or you do not have permission."_s;
        return u"Invalid object name '"_s + table + u"'."_s;
    }
    if (state == u"42P07")
        return u"There is already an object named '"_s + asWritten(quotedIn(message, relation), statement.tables)
            + u"' in the database."_s;
    if (state == u"42703") {
        static const QRegularExpression column(u"column \"([^\"]*)\""_s);
        QString name = quotedIn(message, column);
        // A qualified name such as "t.price" is cut to "price" before it is matched against the
        // statement's names.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            name = name.mid(dot + 1);
        return u"Invalid column name '"_s + QuotedInMessage(asWritten(name, namesOf(statement.tokens))) + u"'."_s;
    }
    if (state == u"42601")
        return syntaxError(message);
    if (state == u"42883") {
        static const QRegularExpression function(u"function ([^(\\s]+)\\("_s);
        // The name is captured up to '('; a message without a function call falls back to a type
        // clash.
        const QString name = quotedIn(message, function);
        if (!name.isEmpty())
            return u"'"_s + name + u"' is not a recognized built-in function name."_s;
        return u"Operand type clash: "_s + message;
    }
    if (state == u"42804")
        return u"Operand type clash: "_s + message;
    if (state == u"42702") {
        static const QRegularExpression column(u"column reference \"([^\"]*)\""_s);
        return u"Ambiguous column name '"_s + asWritten(quotedIn(message, column), namesOf(statement.tokens)) + u"'."_s;
    }
    if (state == u"40P01")
        return u"Transaction was deadlocked on lock resources with another process and has been chosen as the "
               "deadlock victim. Rerun the transaction."_s;
    if (state == u"40001")
        return u"Snapshot isolation transaction aborted due to update conflict: another workstation changed the same "
               "rows meanwhile. Retry the transaction."_s;
    if (state == u"55P03")
        return u"Lock request time out period exceeded. Another workstation keeps the rows busy."_s;
    if (state == u"22P02" || state == u"22007" || state == u"22008")
        return u"Conversion failed: "_s + message;
    // An unmapped SQLSTATE passes the server's primary message through unchanged.
    return message;
}
