/*
 * Turns failures of the embedded SQLite server into DatabaseError values worded as SQL Server
 * words them. StatementError is the hub: it first handles whole extended constraint codes
 * (duplicate key, NOT NULL, named CHECK constraints), then primary result codes (locks, schema
 * change, damage, disk, memory, file access), then falls back on matching SQLite's message text
 * through plainErrorMessage and resourceOrFeatureMessage. Constraint messages take table, verb,
 * database name and column values from the StatementContext, and duplicate-key messages query the
 * open database's index list to tell a UNIQUE constraint from the primary key. Lock failures may
 * set the error's kind to Conflict. The exported message builders at the end are also used on
 * their own.
 */
#include "ServerErrors.h"

#include "SqlTokenizer.h"
#include "SqliteDatabase.h"
#include "WriteTurns.h"
#include "db/DatabaseError.h"

#include <QRegularExpression>

#include <cstring>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only a leading "main." is removed, so "main.Orders" becomes "Orders"; any other prefix is kept
// as it stands.
QString stripSchema(QString name)
{
    if (name.startsWith(u"main."))
        name = name.mid(5);
    return name;
}

// Columns named in "UNIQUE constraint failed: T.a, T.b".
QStringList constraintColumns(const QString &message, QString &table)
{
    // When the message has no colon, indexOf gives -1 and mid(0) parses the whole message. For
    // "UNIQUE constraint failed: Orders.Id, Orders.Code" the columns are Id and Code and `table`
    // becomes Orders; `table` keeps the caller's value when no part carries a table prefix other
    // than kv_rows_.
    const qsizetype colon = message.indexOf(u':');
    QStringList columns;
    for (QString part : message.mid(colon + 1).split(u',')) {
        part = part.trimmed();
        const qsizetype dot = part.lastIndexOf(u'.');
        // The stored table of numbered tables is never named: the statement's table is.
        if (dot > 0 && !part.startsWith(u"kv_rows_"))
            table = part.left(dot);
        // A part with no dot is taken whole as the column name.
        columns.append(dot >= 0 ? part.mid(dot + 1) : part);
    }
    return columns;
}

// Whether the columns form a declared UNIQUE constraint (else the primary key).
bool isUniqueConstraint(SqliteDatabase &database, const QString &table, const QStringList &columns)
{
    SqliteStatement indexes;
    if (indexes.prepare(database.handle(), u"SELECT name, origin FROM pragma_index_list(?1)"_s) != SQLITE_OK
        || indexes.bind(1, table) != SQLITE_OK)
        return true;
    while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
        // SQLite marks an index made by a UNIQUE constraint with origin "u"; "pk" and "c" indexes
        // are skipped.
        if (indexes.columnValue(1).toString() != u"u")
            continue;
        SqliteStatement info;
        if (info.prepare(database.handle(), u"SELECT name FROM pragma_index_info(?1)"_s) != SQLITE_OK
            || info.bind(1, indexes.columnValue(0)) != SQLITE_OK)
            continue;
        QStringList indexColumns;
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            indexColumns.append(info.columnValue(0).toString());
        if (indexColumns.join(u',').compare(columns.join(u','), Qt::CaseInsensitive) == 0)
            return true;
    }
    // No UNIQUE index has exactly these columns, so the violated key is taken to be the primary
    // key.
    return false;
}

// A NULL key part is written as <NULL> rather than quoted, so it cannot be confused with the
// string "NULL".
QString renderKeyValue(const QVariant &value)
{
    if (value.isNull())
        return u"<NULL>"_s;
    return QuotedInMessage(value.toString());
}

// The table starts as the statement's own table and is replaced only when the message names a
// different, non-kv_rows_ table.
QString duplicateKeyMessage(SqliteDatabase &database, const QString &message, const StatementContext &context)
{
    QString table = context.table;
    const QStringList columns = constraintColumns(message, table);
    return DuplicateKeyMessage(isUniqueConstraint(database, table, columns), table, columns, context);
}

QString notNullMessage(const QString &message, const StatementContext &context)
{
    QString table = context.table;
    const QStringList columns = constraintColumns(message, table);
    // Only the first column named is reported; value(0) gives an empty string if the message
    // listed none.
    return NotNullMessage(columns.value(0), table, context);
}

const QString nestedTooDeeply
    = u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries."_s;
const QString tooComplex = u"The query processor ran out of internal resources and could not produce a query plan. "
                           "This is a rare event and only expected for extremely complex queries or queries that "
                           "reference a very large number of tables or partitions. Please simplify the query."_s;

// SQLite's words for limits and features, in SQL Server's.
QString resourceOrFeatureMessage(const QString &message)
{
    // Patterns are static so each is compiled once; tests run in order and the first match decides
    // the text.
    static const QRegularExpression unrecognized(u"^unrecognized token: \"(.*)\"$"_s);
    static const QRegularExpression tooManyColumnsOn(u"^too many columns on (.+)$"_s);
    static const QRegularExpression arguments(u"^wrong number of arguments to function (\\w+)\\(\\)$"_s);
    static const QRegularExpression aggregate(u"^misuse of (?:aggregate|window function)"_s);
    static const QRegularExpression collation(u"^no such collation sequence: (.+)$"_s);
    static const QRegularExpression orderTerm(u"ORDER BY term out of range"_s);
    static const QRegularExpression subselect(u"^sub-select returns \\d+ columns"_s);
    static const QRegularExpression modified(u"^table \\S+ may not be modified$"_s);
    QRegularExpressionMatch m;
    if ((m = unrecognized.match(message)).hasMatch())
        return u"Incorrect syntax near '"_s + QuotedInMessage(m.captured(1)) + u"'."_s;
    // Both SQLite depth limits map to one SQL Server message about nesting.
    if (message == u"parser stack overflow" || message.startsWith(u"Expression tree is too large"))
        return nestedTooDeeply;
    // Several distinct SQLite limits, from variables to join size, all map to the single "query
    // too complex" text.
    if (message == u"too many SQL variables" || message.startsWith(u"too many terms in compound SELECT")
        || message == u"too many columns in result set" || message.startsWith(u"too many arguments on function")
        || message.startsWith(u"too many FROM clause terms") || message.startsWith(u"at most 64 tables in a join"))
        return tooComplex;
    if ((m = tooManyColumnsOn.match(message)).hasMatch())
        return u"CREATE TABLE failed because table '"_s + m.captured(1)
            + u"' would exceed the maximum of 1024 columns."_s;
    // This is SQLite's text when a statement is refused as not authorized.
    if (message == u"not authorized")
        return u"The statement uses a feature that this server does not offer."_s;
    if ((m = arguments.match(message)).hasMatch())
        return u"The "_s + m.captured(1) + u" function was given a wrong number of arguments."_s;
    if ((m = aggregate.match(message)).hasMatch())
        return u"An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a HAVING "
               "clause or a select list, and the column being aggregated is an outer reference."_s;
    if ((m = collation.match(message)).hasMatch())
        return u"Invalid collation '"_s + m.captured(1) + u"'."_s;
    if ((m = orderTerm.match(message)).hasMatch())
        return u"The ORDER BY position number is out of range of the number of items in the select list."_s;
    if ((m = subselect.match(message)).hasMatch() || message == u"row value misused")
        return u"Only one expression can be specified in the select list when the subquery is not introduced with "
               "EXISTS."_s;
    if ((m = modified.match(message)).hasMatch())
        return u"Ad hoc updates to system catalogs are not allowed."_s;
    if (message == u"integer overflow")
        return u"Arithmetic overflow error converting expression to data type bigint."_s;
    if (message == u"datatype mismatch")
        return u"Operand type clash."_s;
    if (message.startsWith(u"SELECTs to the left and right of"))
        return u"All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
               "expressions in their target lists."_s;
    if (message.contains(u"ORDER BY term does not match any column"))
        return u"ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "
               "EXCEPT operator."_s;
    // An unmatched message comes back unchanged; StatementError compares against its input to see
    // whether any translation was found.
    return message;
}

// Messages naming missing objects and syntax are tried first; anything unmatched falls through to
// resourceOrFeatureMessage.
QString plainErrorMessage(const QString &message)
{
    static const QRegularExpression noTable(u"^no such table: (.+)$"_s);
    static const QRegularExpression noColumn(u"^no such column: (.+)$"_s);
    static const QRegularExpression noNamedColumn(u"^table \\S+ has no column named (.+)$"_s);
    static const QRegularExpression syntax(u"^near \"(.*)\": syntax error$"_s);
    static const QRegularExpression valueCount(u"^(\\d+) values for (\\d+) columns$"_s);
    static const QRegularExpression ambiguous(u"^ambiguous column name: (.+)$"_s);
    static const QRegularExpression noFunction(u"^no such function: (.+)$"_s);
    QRegularExpressionMatch m;
    if ((m = noTable.match(message)).hasMatch())
        return u"Invalid object name '"_s + QuotedInMessage(stripSchema(m.captured(1))) + u"'."_s;
    if ((m = noColumn.match(message)).hasMatch() || (m = noNamedColumn.match(message)).hasMatch()) {
        QString column = m.captured(1);
        // Keeps only what follows the last dot: "T.Col" gives "Col"; with no dot lastIndexOf is -1
        // and the whole name stays.
        column = column.mid(column.lastIndexOf(u'.') + 1);
        return u"Invalid column name '"_s + QuotedInMessage(column) + u"'."_s;
    }
    if ((m = syntax.match(message)).hasMatch())
        return u"Incorrect syntax near '"_s + QuotedInMessage(m.captured(1)) + u"'."_s;
    if ((m = valueCount.match(message)).hasMatch()) {
        // SQLite writes "N values for M columns"; "2 values for 3 columns" has more columns than
        // values and picks the first text.
        const bool moreColumns = m.captured(2).toInt() > m.captured(1).toInt();
        return moreColumns ? u"There are more columns in the INSERT statement than values specified in the VALUES "
                             "clause. The number of values in the VALUES clause must match the number of columns "
                             "specified in the INSERT statement."_s
                           : u"There are fewer columns in the INSERT statement than values specified in the VALUES "
                             "clause. The number of values in the VALUES clause must match the number of columns "
                             "specified in the INSERT statement."_s;
    }
    if ((m = ambiguous.match(message)).hasMatch())
        return u"Ambiguous column name '"_s + m.captured(1) + u"'."_s;
    if ((m = noFunction.match(message)).hasMatch())
        return u"'"_s + m.captured(1) + u"' is not a recognized built-in function name."_s;
    if (message == u"incomplete input")
        return u"Incorrect syntax near the end of the statement."_s;
    return resourceOrFeatureMessage(message);
}

} // namespace

namespace {

// The operating system's words for a failed file access, when it gave any.
QString systemErrorText(SqliteDatabase &database)
{
    // sqlite3_system_errno holds the connection's last operating system error; 0 means none was
    // recorded.
    const int code = sqlite3_system_errno(database.handle());
    if (code == 0)
        return u"Operating system error."_s;
    return u"Operating system error "_s + QString::number(code) + u": \""_s
        + QString::fromLocal8Bit(std::strerror(code)) + u"\"."_s;
}

QString checkConstraintMessage(const QString &message, const StatementContext &context)
{
    // "CHECK constraint failed: name"
    const QString name = message.section(u':', 1).trimmed();
    // section(':', 1) keeps everything after the first colon, later colons included; the verb
    // defaults to INSERT when the context has none.
    return u"The "_s + (context.verb.isEmpty() ? u"INSERT"_s : context.verb)
        + u" statement conflicted with the CHECK constraint \""_s + name
        + u"\". The conflict occurred in database \""_s + context.databaseName + u"\", table \"dbo."_s
        + context.table + u"\"."_s;
}

QString lockMessage(SqliteDatabase &database, int resultCode, DatabaseError::Kind &kind)
{
    // kind is an out parameter and stays Failure unless set here. SQLITE_BUSY_SNAPSHOT means the
    // transaction's snapshot is older than the file, so only a fresh start can succeed and it is
    // reported as a Conflict.
    if (resultCode == SQLITE_BUSY_SNAPSHOT) {
        kind = DatabaseError::Kind::Conflict;
        return u"Snapshot isolation transaction aborted due to update conflict. Another copy of the program "
               "changed the database file \""_s
            + database.path() + u"\" since this transaction read it. Retry the transaction."_s;
    }
    // A lock held by another connection of this process keeps kind Failure and names that
    // connection in the text.
    if (database.lastLockWasLocal())
        return u"Lock request time out period exceeded. Another connection of this program holds "
               "uncommitted changes to the database file \""_s
            + database.path() + u"\"."_s;
    // A transaction that has read but not written is refused at once when
    // another copy writes: waiting could not help it, running it again can.
    if (database.inTransaction() && !database.holdsWriteLock())
        kind = DatabaseError::Kind::Conflict;
    return LockTimeoutMessage(database.path());
}

} // namespace

DatabaseError StatementError(SqliteDatabase &database, int resultCode, const StatementContext &context)
{
    const QString message = SqliteMessage(database.handle());
    DatabaseError::Kind kind = DatabaseError::Kind::Failure;
    switch (resultCode) {
    // The whole extended codes are matched before masking: their low byte is SQLITE_CONSTRAINT,
    // which the second switch does not handle, so other constraint codes reach the message
    // matching below.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DatabaseError(duplicateKeyMessage(database, message, context));
    case SQLITE_CONSTRAINT_NOTNULL:
        return DatabaseError(notNullMessage(message, context));
    case SQLITE_CONSTRAINT_CHECK:
        // CHECK constraints named kvlen_ and kvrange_tinyint_ report truncation and tinyint
        // overflow instead of naming the constraint.
        if (message.contains(u"kvlen_"))
            return DatabaseError(u"String or binary data would be truncated."_s);
        if (message.contains(u"kvrange_tinyint_"))
            return DatabaseError(u"Arithmetic overflow error converting expression to data type tinyint."_s);
        // mid(at + 11) skips the 11 characters of "kvidentity_" and section takes the word up to
        // the next space, so "kvidentity_X more" reports data type X.
        if (const qsizetype at = message.indexOf(u"kvidentity_"); at >= 0)
            return DatabaseError(u"Arithmetic overflow error converting IDENTITY to data type "_s
                                 + message.mid(at + 11).section(u' ', 0, 0) + u"."_s);
        return DatabaseError(checkConstraintMessage(message, context));
    default:
        break;
    }
    // Masking with 0xff keeps the primary code, so extended codes such as SQLITE_BUSY_SNAPSHOT
    // (517, low byte 5) and the SQLITE_IOERR variants land in these cases.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: {
        // The unmasked resultCode is passed on so lockMessage can still tell SQLITE_BUSY_SNAPSHOT
        // apart.
        QString text = lockMessage(database, resultCode, kind);
        return DatabaseError(std::move(text), kind);
    }
    case SQLITE_SCHEMA:
        // Uses the database name from the context, or the file path when the context has none; the
        // Conflict kind lets callers run the transaction again.
        return DatabaseError(u"Snapshot isolation transaction failed in database '"_s
                                 + (context.databaseName.isEmpty() ? database.path() : context.databaseName)
                                 + u"' because the object accessed by the statement has been modified by a DDL "
                                   "statement in another concurrent transaction since the start of this "
                                   "transaction."_s,
                             DatabaseError::Kind::Conflict);
    case SQLITE_CORRUPT:
        return DatabaseError(u"The database file \""_s + database.path()
                             + u"\" is damaged: a logical consistency-based I/O error was detected in it."_s);
    case SQLITE_NOTADB:
        return DatabaseError(u"The header for file \""_s + database.path()
                             + u"\" is not a valid database file header."_s);
    case SQLITE_FULL:
        return DatabaseError(u"Could not allocate space in the database file \""_s + database.path()
                             + u"\" because the disk is full."_s);
    case SQLITE_TOOBIG:
        return DatabaseError(u"Attempting to grow LOB beyond maximum allowed size of 1000000000 bytes."_s);
    case SQLITE_NOMEM:
        return DatabaseError(u"There is insufficient system memory to run this query."_s);
    case SQLITE_READONLY:
        return DatabaseError(u"The database file \""_s + database.path()
                             + u"\" cannot be written: the file or its folder is read-only."_s);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // The same file-access text covers open, permission and I/O failures, completed by the
        // operating system's own error when one was recorded.
        return DatabaseError(u"The database file \""_s + database.path() + u"\" cannot be written: "_s
                             + systemErrorText(database));
    case SQLITE_INTERRUPT:
        return DatabaseError(u"The query was cancelled."_s);
    default:
        break;
    }
    // A changed string means some pattern matched; otherwise the raw message is replaced by a
    // generic one carrying the full result code.
    const QString words = plainErrorMessage(message);
    if (words != message)
        return DatabaseError(words);
    // A failure the server has no words of its own for.
    return DatabaseError(u"The server could not run the statement (error "_s + QString::number(resultCode)
                         + u")."_s);
}

void ThrowStatementError(SqliteDatabase &database, int resultCode, const StatementContext &context)
{
    // Builds the error through StatementError and throws it by value.
    throw StatementError(database, resultCode, context);
}

QString ServerWordsFor(SqliteDatabase &database, int resultCode)
{
    // With an empty context the verb defaults to INSERT, table and database names come only from
    // the message, and no duplicate key values can be found.
    return StatementError(database, resultCode, {}).message();
}

QString OpenFailureMessage(const QString &path, int resultCode, int systemError)
{
    // An operating system error, when given, takes precedence over the out-of-memory case;
    // otherwise only the base text is returned.
    QString text = u"Unable to open the physical file \""_s + path + u"\"."_s;
    if (systemError != 0)
        return text + u" Operating system error "_s + QString::number(systemError) + u": \""_s
            + QString::fromLocal8Bit(std::strerror(systemError)) + u"\"."_s;
    if ((resultCode & 0xff) == SQLITE_NOMEM)
        return text + u" There is insufficient system memory."_s;
    return text;
}

QString DuplicateKeyMessage(bool unique, const QString &table, const QStringList &columns,
                            const StatementContext &context)
{
    // A UNIQUE violation is named UQ__table__ plus the columns joined by underscores, a primary
    // key violation PK__table.
    QString text = unique ? QString(u"Violation of UNIQUE KEY constraint 'UQ__"_s + table + u"__"_s + columns.join(u'_'))
                          : QString(u"Violation of PRIMARY KEY constraint 'PK__"_s + table);
    text += u"'. Cannot insert duplicate key in object 'dbo."_s + table + u"'."_s;
    QStringList values;
    for (const QString &column : columns) {
        // Each column takes the first value in the context whose name matches case-insensitively.
        for (const auto &[name, value] : context.columnValues) {
            if (name.compare(column, Qt::CaseInsensitive) == 0) {
                values.append(renderKeyValue(value));
                break;
            }
        }
    }
    // The value list is added only when every column found a value; for columns Id and Code with
    // only Id known, the message ends without it.
    if (values.size() == columns.size())
        text += u" The duplicate key value is ("_s + values.join(u", "_s) + u")."_s;
    return text;
}

QString NotNullMessage(const QString &column, const QString &table, const StatementContext &context)
{
    // Verb defaults to INSERT as in checkConstraintMessage, and the table is written under the
    // fixed dbo schema.
    return u"Cannot insert the value NULL into column '"_s + column + u"', table '"_s + context.databaseName
        + u".dbo."_s + table + u"'; column does not allow nulls. "_s
        + (context.verb.isEmpty() ? u"INSERT"_s : context.verb) + u" fails."_s;
}

QString MissingDatabaseMessage(const QString &name)
{
    // The name is inserted as given, with no quoting.
    return u"Database '"_s + name + u"' does not exist. Make sure that the name is entered correctly."_s;
}

QString NoBeginForCommitMessage()
{
    // Fixed texts for a COMMIT or ROLLBACK issued with no open transaction.
    return u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s;
}

QString NoBeginForRollbackMessage()
{
    return u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."_s;
}

QString NoTransactionNamedMessage(const QString &name)
{
    // Used when a ROLLBACK names a transaction or savepoint that cannot be found.
    return u"Cannot roll back "_s + name + u". No transaction or savepoint of that name was found."_s;
}

QString DoomedTransactionMessage()
{
    // Text for a transaction that can neither commit nor write; the message itself tells the user
    // to roll back.
    return u"The current transaction cannot be committed and cannot support operations that write to the log "
           "file. Roll back the transaction."_s;
}
