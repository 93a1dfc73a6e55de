#include "ServerErrors.h"

#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString stripSchema(QString name)
{
    if (name.startsWith(u"main."))
        name = name.mid(5);
    return name;
}

// Columns named in "UNIQUE constraint failed: T.a, T.b".
QStringList constraintColumns(const QString &message, QString &table)
{
    const qsizetype colon = message.indexOf(u':');
    QStringList columns;
    for (QString part : message.mid(colon + 1).split(u',')) {
        part = part.trimmed();
        const qsizetype dot = part.lastIndexOf(u'.');
        table = dot > 0 ? part.left(dot) : table;
        columns.append(dot >= 0 ? part.mid(dot + 1) : part);
    }
    return columns;
}

// Whether the columns form a declared UNIQUE constraint (else the primary key).
bool isUniqueConstraint(SqliteDatabase &database, const QString &table, const QStringList &columns)
{
    SqliteStatement indexes;
    if (indexes.prepare(database.handle(), u"SELECT name, origin FROM pragma_index_list(?1)"_s) != SQLITE_OK)
        return true;
    indexes.bind(1, table);
    while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
        if (indexes.columnValue(1).toString() != u"u")
            continue;
        SqliteStatement info;
        if (info.prepare(database.handle(), u"SELECT name FROM pragma_index_info(?1)"_s) != SQLITE_OK)
            continue;
        info.bind(1, indexes.columnValue(0));
        QStringList indexColumns;
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            indexColumns.append(info.columnValue(0).toString());
        if (indexColumns.join(u',').compare(columns.join(u','), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString renderKeyValue(const QVariant &value)
{
    if (value.isNull())
        return u"<NULL>"_s;
    return value.toString();
}

QString duplicateKeyMessage(SqliteDatabase &database, const QString &message, const StatementContext &context)
{
    QString table = context.table;
    const QStringList columns = constraintColumns(message, table);
    const bool unique = isUniqueConstraint(database, table, columns);
    QString text = unique ? QString(u"Violation of UNIQUE KEY constraint 'UQ__"_s + table + u"__"_s + columns.join(u'_'))
                          : QString(u"Violation of PRIMARY KEY constraint 'PK__"_s + table);
    text += u"'. Cannot insert duplicate key in object 'dbo."_s + table + u"'."_s;
    QStringList values;
    for (const QString &column : columns) {
        for (const auto &[name, value] : context.columnValues) {
            if (name.compare(column, Qt::CaseInsensitive) == 0) {
                values.append(renderKeyValue(value));
                break;
            }
        }
    }
    if (values.size() == columns.size())
        text += u" The duplicate key value is ("_s + values.join(u", "_s) + u")."_s;
    return text;
}

QString notNullMessage(const QString &message, const StatementContext &context)
{
    QString table = context.table;
    const QStringList columns = constraintColumns(message, table);
    return u"Cannot insert the value NULL into column '"_s + columns.value(0) + u"', table '"_s
        + context.databaseName + u".dbo."_s + table + u"'; column does not allow nulls. "_s
        + (context.verb.isEmpty() ? u"INSERT"_s : context.verb) + u" fails."_s;
}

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
        return u"Invalid object name '"_s + stripSchema(m.captured(1)) + u"'."_s;
    if ((m = noColumn.match(message)).hasMatch() || (m = noNamedColumn.match(message)).hasMatch()) {
        QString column = m.captured(1);
        column = column.mid(column.lastIndexOf(u'.') + 1);
        return u"Invalid column name '"_s + column + u"'."_s;
    }
    if ((m = syntax.match(message)).hasMatch())
        return u"Incorrect syntax near '"_s + m.captured(1) + u"'."_s;
    if ((m = valueCount.match(message)).hasMatch()) {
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
    return message;
}

} // namespace

void ThrowStatementError(SqliteDatabase &database, int resultCode, const StatementContext &context)
{
    const QString message = SqliteMessage(database.handle());
    switch (resultCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        throw DatabaseError(duplicateKeyMessage(database, message, context));
    case SQLITE_CONSTRAINT_NOTNULL:
        throw DatabaseError(notNullMessage(message, context));
    case SQLITE_CONSTRAINT_CHECK:
        if (message.contains(u"kvlen_"))
            throw DatabaseError(u"String or binary data would be truncated."_s);
        throw DatabaseError(u"The "_s + context.verb + u" statement conflicted with a CHECK constraint: "_s
                            + message);
    default:
        break;
    }
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (resultCode == SQLITE_BUSY_SNAPSHOT)
            throw DatabaseError(u"Lock request time out period exceeded. Another connection changed the database "
                                "file \""_s
                                + database.path() + u"\" since this transaction read it."_s);
        if (database.lastLockWasLocal())
            throw DatabaseError(u"Lock request time out period exceeded. Another connection of this program holds "
                                "uncommitted changes to the database file \""_s
                                + database.path() + u"\"."_s);
        throw DatabaseError(u"Lock request time out period exceeded. Another copy of the program keeps the "
                            "database file \""_s
                            + database.path() + u"\" busy."_s);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw DatabaseError(u"The database file \""_s + database.path() + u"\" is damaged: "_s + message);
    case SQLITE_FULL:
        throw DatabaseError(u"Could not allocate space in the database file \""_s + database.path()
                            + u"\" because the disk is full."_s);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        throw DatabaseError(u"The database file \""_s + database.path() + u"\" cannot be written: "_s + message);
    default:
        break;
    }
    throw DatabaseError(plainErrorMessage(message));
}

QString DoomedTransactionMessage()
{
    return u"The current transaction cannot be committed and cannot support operations that write to the log "
           "file. Roll back the transaction."_s;
}
