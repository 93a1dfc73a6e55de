/*
 * Brings a database up to date once per run for each connection string and database name. It first
 * reads the columns of the tables that hold postal codes, then changes every non-text one to
 * NVARCHAR(255) in one transaction, and then asks the server's kv_move_numbered_tables procedure
 * to move order lines tables together. Each statement reaches the holder with a USE line in front,
 * so it runs in the named database whatever database the connection was in. A process-wide set
 * behind a mutex records the databases done; ForgetDatabaseIsUpToDate takes one out so that the
 * next BringDatabaseUpToDate checks it again.
 */
#include "SchemaUpgrade.h"

#include "DatabaseAccess.h"
#include "SchemaStatements.h"

#include <QMutex>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ColumnMadeText {
    QString table;
    QString column;
};

// The columns that hold text typed by the user and were once whole numbers.
const QList<ColumnMadeText> &typedTextColumns()
{
    // Entries of one table stand together because neededAlterations reads a table's columns again
    // only when the table differs from the previous entry's.
    static const QList<ColumnMadeText> columns{
        {u"Customers"_s, u"PostalCode"_s},
        {u"Customers"_s, u"ShipPostalCode"_s},
        {u"PhotoStudioDetails"_s, u"PostalCode"_s},
    };
    return columns;
}

// Guards the set below, which BringDatabaseUpToDate reads and fills and ForgetDatabaseIsUpToDate
// empties, possibly from several threads.
QMutex upToDateMutex;
QSet<QString> &upToDateDatabases()
{
    static QSet<QString> databases;
    return databases;
}

QString keyOf(const QString &connectionString, const QString &databaseName)
{
    // The newline keeps a connection string from running into the name. The name is lowered so
    // that "Studio" and "studio" share one entry; the connection string is kept as given.
    return connectionString + u'\n' + databaseName.toLower();
}

QStringList withUse(const QString &databaseName, const QStringList &lines)
{
    // The USE line travels in the same text as the statements, so they run in databaseName
    // whatever database the holder was using before.
    return QStringList{u"USE "_s + databaseName + u";"_s} + lines;
}

void execute(DatabaseHolder &holder, const QString &databaseName, const QStringList &lines)
{
    holder.setStatementText(withUse(databaseName, lines));
    holder.execute({});
}

struct Alterations {
    bool lookedAt = false;
    QStringList statements;
};

// The ALTER statements the database needs; lookedAt is false when its
// tables could not be read.
Alterations neededAlterations(DatabaseHolder &holder, const QString &databaseName)
{
    // lookedAt stays false until the loop ends, so any early return tells the caller that nothing
    // could be read.
    Alterations needed;
    QString readTable;
    // Kept across loop turns: the second Customers entry reuses the columns read for the first.
    QueryResult columns;
    for (const ColumnMadeText &text : typedTextColumns()) {
        if (text.table != readTable) {
            readTable = text.table;
            // TOP 0 returns no rows but does return the column list with its types, which is all
            // the checks below need.
            holder.setStatementText(withUse(databaseName, {u"SELECT TOP 0 * FROM "_s + text.table}));
            try {
                columns = holder.open({});
            } catch (const DatabaseError &error) {
                // Only the server's exact missing-table text means "no such table". Any other
                // error, such as no server or no database, ends the scan with lookedAt false.
                if (error.message() == u"Invalid object name '"_s + text.table + u"'."_s) {
                    // Emptied so that a later entry of the same missing table finds no field and
                    // adds nothing; a database without Customers skips both of its columns.
                    columns = QueryResult();
                    continue; // a database of other tables: nothing to change
                }
                return needed;
            }
        }
        // An absent column, or one that is already text, needs nothing. On a second run every
        // column is text, so no statements result. An INT PostalCode in Customers gives "ALTER
        // TABLE Customers ALTER COLUMN PostalCode NVARCHAR(255)".
        if (columns.hasField(text.column) && !columns.fieldType(text.column).isText()) {
            needed.statements.append(u"ALTER TABLE "_s + text.table + u" ALTER COLUMN "_s + text.column
                                     + u" NVARCHAR(255)"_s);
        }
    }
    needed.lookedAt = true;
    return needed;
}

void alterAllOrNothing(DatabaseHolder &holder, const QString &databaseName, const QStringList &statements)
{
    try {
        // Each statement goes in its own execute, so a failure in any of them, the COMMIT
        // included, leads to the ROLLBACK below.
        execute(holder, databaseName, {u"BEGIN TRANSACTION"_s});
        for (const QString &statement : statements)
            execute(holder, databaseName, {statement});
        execute(holder, databaseName, {u"COMMIT TRANSACTION"_s});
    } catch (const DatabaseError &error) {
        // Closing the connection rolls back whatever ROLLBACK could not.
        try {
            // Failure here is swallowed so that the message thrown below is about the ALTER that
            // failed, not about the rollback.
            execute(holder, databaseName, {u"ROLLBACK TRANSACTION"_s});
        } catch (const DatabaseError &) {
        }
        // Closed even after a successful ROLLBACK, so no transaction state can outlive the failure
        // on this connection.
        holder.close();
        throw DatabaseError(u"The database \""_s + databaseName
                            + u"\" was made by an earlier version of the program and could not be brought up to "
                              "date: its postal code columns could not be changed to hold text. Nothing in the "
                              "database was changed. The server said: "_s
                            + error.message());
    }
}

// The lines tables of every order were once real tables, one per order; they
// are now names over one stored table. Their rows move there in one unit.
void moveOrderLinesTogether(DatabaseHolder &holder, const QString &databaseName)
{
    try {
        // Runs on every first use of a database, even one with nothing to move.
        holder.setStatementText(withUse(databaseName, {u"EXEC kv_move_numbered_tables :Model"_s}));
        // The model is the CREATE TABLE text of OrderDetails0. The server takes the name's stem
        // and the columns as the pattern that each table to be moved must match.
        holder.execute({Parameter::wideString(u"Model"_s, SchemaStatements::createOrderDetails(0).join(u"\r\n"_s))});
    } catch (const DatabaseError &error) {
        holder.close();
        throw DatabaseError(u"The database \""_s + databaseName
                            + u"\" was made by an earlier version of the program and could not be brought up to "
                              "date: the lines tables of its orders could not be moved into one table. Nothing in "
                              "the database was changed. The server said: "_s
                            + error.message());
    }
}

} // namespace

void BringDatabaseUpToDate(DatabaseHolder &holder, const QString &databaseName)
{
    const QString key = keyOf(holder.connectionString(), databaseName);
    {
        const QMutexLocker lock(&upToDateMutex);
        // The check and the insert below each hold the lock, but the work between them does not.
        // Two threads that reach one database together may both run the upgrade; the second then
        // finds the columns already text.
        if (upToDateDatabases().contains(key))
            return;
    }
    const Alterations needed = neededAlterations(holder, databaseName);
    // Nothing is remembered here, so the next use of the database tries again.
    if (!needed.lookedAt)
        return;
    if (!needed.statements.isEmpty())
        alterAllOrNothing(holder, databaseName, needed.statements);
    moveOrderLinesTogether(holder, databaseName);
    holder.closeStatement();
    const QMutexLocker lock(&upToDateMutex);
    // Reached only when both steps succeeded; a throw from either one leaves the key out, and the
    // next use tries again.
    upToDateDatabases().insert(key);
}

void ForgetDatabaseIsUpToDate(const QString &connectionString, const QString &databaseName)
{
    const QMutexLocker lock(&upToDateMutex);
    // The key is built by keyOf just as BringDatabaseUpToDate builds it, so the case of the name
    // does not matter.
    upToDateDatabases().remove(keyOf(connectionString, databaseName));
}
