/*
 * Backs up a database of the embedded server or of PostgreSQL into one backup file, restores such
 * a file into a new database, and then checks the restored row counts. An embedded database is
 * backed up straight from its data file. A PostgreSQL database is read table by table into memory,
 * written into a temporary embedded database built from the program's own create statements, and
 * that file is backed up, so both servers yield the same kind of file. A restore either copies the
 * backup into a new embedded data file or recreates tables and rows on PostgreSQL in one
 * transaction; both paths end in checkRowCounts, which drops the new database on any difference.
 * Automatic backups call BackUp under the dated suggested name and then delete the older dated
 * files of the same database.
 */
#include "DatabaseBackup.h"

#include "DatabaseAccess.h"
#include "QueryResult.h"
#include "SchemaUpgrade.h"
#include "SchemaStatements.h"
#include "clock/WallClock.h"
#include "config/SettingsFile.h"
#include "db/postgres/PostgresConnection.h"
#include "db/server/DatabaseFiles.h"
#include "db/server/NumberedTables.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/ServerErrors.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The backend name written into the header; BackUp picks one of the two by IsPostgresServer on the
// source's connection string.
const QString EmbeddedBackend = u"Embedded server"_s;
const QString PostgresBackend = u"PostgreSQL"_s;
// The stem of the numbered order-detail tables: table number N is this stem followed by N, and the
// numbers in use are kept in the NumberedTables registry table of this stem.
const QString LinesStem = u"OrderDetails"_s;

QString randomSuffix()
{
    // Hexadecimal text of a random 32-bit value, added to the temporary database's name so that a
    // clash with an existing name is unlikely.
    return QString::number(QRandomGenerator::global()->generate(), 16);
}

// The program's tables, in the order they are made.
QStringList ProgramTables()
{
    // The database details table comes first, followed by the further tables in the order
    // furtherTables gives them.
    QStringList tables{SchemaStatements::databaseDetailsTable().table};
    for (const SchemaStatements::TableText &text : SchemaStatements::furtherTables())
        tables.append(text.table);
    return tables;
}

// The statement that makes a table of the program, by its name.
std::optional<QStringList> programCreateTable(const QString &table)
{
    // Names are compared without regard to case, so a table read back in another case still finds
    // its statement; a name the program does not know yields nullopt, which callers use to skip or
    // refuse that table.
    if (table.compare(SchemaStatements::databaseDetailsTable().table, Qt::CaseInsensitive) == 0)
        return SchemaStatements::createTable(SchemaStatements::databaseDetailsTable());
    for (const SchemaStatements::TableText &text : SchemaStatements::furtherTables()) {
        if (table.compare(text.table, Qt::CaseInsensitive) == 0)
            return SchemaStatements::createTable(text);
    }
    return std::nullopt;
}

QList<QVariant> rowOf(const ResultSet &result, qsizetype row)
{
    // The result keeps its values per column, so a row is gathered by taking index `row` from each
    // column in the order of columnNames.
    QList<QVariant> values;
    values.reserve(result.columnNames.size());
    for (int column = 0; column < result.columnNames.size(); ++column)
        values.append(result.rows.column(column).value(row));
    return values;
}

ServerBackup::StoredRows storedRowsOf(const ResultSet &result)
{
    // Turns the column-wise result into row lists under the same column names, the form the backup
    // writer and the PostgreSQL inserts take.
    ServerBackup::StoredRows stored;
    stored.columns = result.columnNames;
    for (qsizetype row = 0; row < result.rows.size(); ++row)
        stored.rows.append(rowOf(result, row));
    return stored;
}

ResultSet runIn(DatabaseConnection &connection, const QString &databaseName, const QStringList &lines)
{
    // Prefixes a USE line for the database and joins everything with CRLF into one batch without
    // parameters; e.g. "Shop" with {"SELECT 1"} gives "USE Shop;\r\nSELECT 1".
    return connection.execute((QStringList{u"USE "_s + databaseName + u";"_s} + lines).join(u"\r\n"_s), {});
}

bool isMissingTable(const DatabaseError &error, const QString &table)
{
    // The missing-table case is recognised only by this exact message text; any other wording
    // counts as a real failure, which the callers rethrow.
    return error.message() == u"Invalid object name '"_s + table + u"'."_s;
}

// The instance of the embedded server the connection string names, once a
// connection to it has opened (else its error).
QString instanceOf(EmbeddedServer &server, const QString &connectionString)
{
    // The connection is opened and closed only so that a bad connection string or an unreachable
    // server throws before the instance name is parsed out of the string.
    ServerConnection connection(server);
    connection.open(connectionString);
    connection.close();
    return ParseConnectionString(connectionString).instance;
}

QString databaseFileOf(EmbeddedServer &server, const DatabaseBackup::DatabaseLocation &location)
{
    const QString instance = instanceOf(server, location.connectionString);
    // The second member of FindDatabaseFile is the data file path; an empty path means the
    // instance has no database of that name.
    const QString file = FindDatabaseFile(server, instance, location.databaseName).second;
    if (file.isEmpty())
        throw DatabaseError(MissingDatabaseMessage(location.databaseName));
    return file;
}

// A name that the program's "USE" line can select as it stands.
void checkDatabaseName(const QString &name)
{
    // The empty check comes first, so front() below is never called on an empty name.
    if (name.trimmed().isEmpty())
        throw DatabaseError(u"Type a name for the restored database."_s);
    // The first character must be a letter or underscore and every character a letter, digit or
    // underscore, because the name goes unquoted into USE lines; e.g. "Shop_2" passes, while
    // "2Shop" and "My Shop" throw.
    bool usable = name.front().isLetter() || name.front() == u'_';
    for (const QChar c : name)
        usable = usable && (c.isLetterOrNumber() || c == u'_');
    if (!usable)
        throw DatabaseError(u"The database name \""_s + name
                            + u"\" cannot be used: use letters, digits and underscores only, beginning with a "
                              "letter."_s);
}

// A file for the restored database in the data folder, named after it.
QString newDatabaseFile(const QString &dataFolder, const QString &name, const QDateTime &now)
{
    const QString folder = QDir::cleanPath(dataFolder);
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the data folder \""_s + folder + u"\"."_s);
    QString file = folder + u'/' + name + u".mdf"_s;
    // When "<name>.mdf" already exists, a time stamp down to milliseconds is added to the name so
    // the existing file is not overwritten.
    if (QFileInfo::exists(file))
        file = folder + u'/' + name + u" restored "_s + now.toString(u"yyyy-MM-dd HH-mm-ss-zzz"_s) + u".mdf"_s;
    return file;
}

// The row count of a table through the program's own statements.
qint64 countRows(DatabaseConnection &connection, const QString &databaseName, const QString &table)
{
    // The table name is double-quoted, the database name is not; the count is read from the first
    // row's RowsInTable column.
    QueryResult result(connection.execute(
        u"USE "_s + databaseName + u";\r\nSELECT COUNT(*) AS RowsInTable FROM \""_s + table + u"\""_s, {}));
    result.first();
    return result.field(u"RowsInTable"_s).asInteger();
}

void dropDatabase(EmbeddedServer &server, const DatabaseBackup::DatabaseLocation &location)
{
    // The drop runs over a fresh connection on the database's own connection string; its failure
    // is swallowed.
    try {
        ServerConnection connection(server);
        connection.open(location.connectionString);
        connection.execute(u"DROP DATABASE \""_s + location.databaseName + u"\""_s, {});
    } catch (const DatabaseError &) {
        // The difference that made the restore fail is what the user learns.
    }
}

// The row count of every table (see TableRowCounts) compared with what the
// restored database holds, read through the program's statements. On a
// difference `drop` removes the restored database and the error says which.
QList<DatabaseBackup::RestoredTable> checkRowCounts(DatabaseConnection &connection,
                                                    const QList<std::pair<QString, qint64>> &expected,
                                                    const DatabaseBackup::DatabaseLocation &target,
                                                    const std::function<void()> &drop)
{
    QList<DatabaseBackup::RestoredTable> restored;
    for (const auto &[table, rows] : expected) {
        // found stays -1 when the count throws, so a table that cannot be read is treated as a
        // difference, and the message then carries the read error instead of a count.
        qint64 found = -1;
        QString failure;
        try {
            found = countRows(connection, target.databaseName, table);
        } catch (const DatabaseError &error) {
            failure = error.message();
        }
        if (found != rows) {
            // The connection is closed before drop so that it no longer uses the database being
            // removed.
            connection.close();
            drop();
            throw DatabaseError(u"The restored database did not hold what the backup holds: the table \""_s + table
                                + u"\" has "_s + QString::number(rows) + u" rows in the backup, but "_s
                                + (failure.isEmpty() ? QString::number(found) + u" were restored."_s
                                                     : u"it could not be read: "_s + failure)
                                + u" The restored database was removed again."_s);
        }
        // At this point found equals rows, so the expected count is what was restored.
        restored.append({table, rows});
    }
    return restored;
}

// The program's statements of a PostgreSQL database read in one snapshot (a
// unit of work, REPEATABLE READ on that server, ended without a change),
// then written into an empty database of the embedded server that the
// program's own statements made, and that database backed up as one file.
void backUpPostgres(EmbeddedServer &server, const DatabaseBackup::DatabaseLocation &source,
                    const QString &backupFile, const ServerBackup::Header &header)
{
    // One table read from the source: its rows and the last identity value PostgreSQL reports;
    // only a value above zero is later written into the file.
    struct ReadTable {
        QString table;
        ServerBackup::StoredRows rows;
        qint64 identity = -1;
    };
    QList<ReadTable> tables;
    // The order-detail rows of each numbered table, keyed by its number, in the registry's
    // ascending order.
    QList<std::pair<qint64, ServerBackup::StoredRows>> lines;
    {
        PostgresConnection postgres;
        postgres.open(source.connectionString);
        // Every SELECT below runs inside this transaction, so all tables come from one snapshot;
        // close() at the end leaves it without a commit.
        runIn(postgres, source.databaseName, {u"BEGIN TRANSACTION"_s});
        for (const QString &table : ProgramTables()) {
            ResultSet rows;
            try {
                rows = runIn(postgres, source.databaseName, {u"SELECT * FROM \""_s + table + u"\""_s});
            } catch (const DatabaseError &error) {
                // A program table the source lacks is skipped, so it is neither created nor
                // written into the backup.
                if (isMissingTable(error, table))
                    continue;
                throw;
            }
            tables.append({table, storedRowsOf(rows), postgres.identityLastValue(table)});
        }
        const QString registry = NumberedTables::registryTable(LinesStem);
        ResultSet numbers;
        try {
            numbers = runIn(postgres, source.databaseName,
                            {u"SELECT "_s + NumberedTables::RegistryNumberColumn + u" FROM "_s + registry
                             + u" ORDER BY "_s + NumberedTables::RegistryNumberColumn});
        } catch (const DatabaseError &error) {
            // Without a registry table, numbers stays empty and no numbered tables are read.
            if (!isMissingTable(error, registry))
                throw;
        }
        for (qsizetype row = 0; row < numbers.rows.size(); ++row) {
            // Each registered number N reads the table stem plus N, e.g. 7 reads "OrderDetails7".
            const qint64 number = numbers.rows.column(0).integer(row);
            lines.append({number, storedRowsOf(runIn(postgres, source.databaseName,
                                                     {u"SELECT * FROM \""_s + LinesStem + QString::number(number)
                                                      + u"\""_s}))});
        }
        postgres.close(); // ends the unit without a change
    }

    // The temporary database file goes into the backup file's folder under a name that starts with
    // a dot; that folder must already exist.
    const QString folder = QFileInfo(backupFile).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DatabaseError(u"The folder \""_s + folder + u"\" does not exist."_s);
    const QString name = u"KvBackup"_s + randomSuffix();
    const QString file = folder + u"/."_s + name + u".mdf"_s;
    // The temporary database lives on this computer's embedded server under its default connection
    // string.
    const DatabaseBackup::DatabaseLocation building{DefaultConnectionString(ComputerName()), name};
    {
        ServerConnection embedded(server);
        embedded.open(building.connectionString);
        // The same size argument, 5, is used when restoring onto PostgreSQL.
        embedded.execute(SchemaStatements::createDatabase(name, file, 5).join(u"\r\n"_s), {});
    }
    // From here on every failure drops the temporary database before rethrowing, and the success
    // path drops it too, so it does not remain on either path.
    try {
        {
            ServerConnection embedded(server);
            embedded.open(building.connectionString);
            // Only the tables are created here; their rows are written straight into the file by
            // FileWriter once the server has released it.
            for (const ReadTable &table : std::as_const(tables)) {
                if (const std::optional<QStringList> create = programCreateTable(table.table))
                    runIn(embedded, name, *create);
            }
            for (const auto &[number, rows] : std::as_const(lines))
                runIn(embedded, name, SchemaStatements::createOrderDetails(qint32(number)));
        }
        // The server must release the data file before FileWriter opens it directly.
        server.closeFile(file);
        {
            ServerBackup::FileWriter writer(file);
            for (const ReadTable &table : std::as_const(tables)) {
                // Tables without a create statement were not made in the file, so their rows are
                // skipped as well.
                if (!programCreateTable(table.table))
                    continue;
                writer.addRows(table.table, table.rows);
                if (table.identity > 0)
                    writer.setIdentityLastValue(table.table, table.identity);
            }
            for (const auto &[number, rows] : std::as_const(lines))
                writer.addNumberedRows(LinesStem, number, rows);
            // The writer commits before BackUpFile copies the file into the backup.
            writer.commit();
        }
        ServerBackup::BackUpFile(file, backupFile, header);
    } catch (...) {
        dropDatabase(server, building);
        throw;
    }
    dropDatabase(server, building);
}

// A backup restored into a PostgreSQL database of a new name: the backup
// read as it is stored, the tables made by the program's statements, the
// rows written with their identities in one unit of work. A failure drops
// the new database again.
QList<DatabaseBackup::RestoredTable> restoreOnPostgres(const QString &backupFile,
                                                       const DatabaseBackup::DatabaseLocation &target,
                                                       bool replaceExisting)
{
    EmbeddedServer unused;
    if (DatabaseBackup::DatabaseExists(unused, target)) {
        if (!replaceExisting)
            throw DatabaseBackup::NameTaken(target.databaseName);
        throw DatabaseError(u"A database named \""_s + target.databaseName
                            + u"\" exists already. On a PostgreSQL server a backup is restored into a new name only; "
                              "nothing was restored."_s);
    }
    // The expected counts come from the backup before anything is created; their order also drives
    // the restore loop below.
    const QList<std::pair<QString, qint64>> expected = ServerBackup::TableRowCounts(backupFile);
    ServerBackup::FileReader reader(backupFile);
    const QHash<QString, qint64> identities = reader.identityLastValues();

    PostgresConnection postgres;
    postgres.open(target.connectionString);
    // On PostgreSQL no data file name is given.
    postgres.execute(SchemaStatements::createDatabase(target.databaseName, QString(), 5).join(u"\r\n"_s), {});
    // Reopening the connection leaves any transaction still open before the new database is
    // dropped; a failed drop is swallowed.
    const auto drop = [&] {
        try {
            postgres.close();
            postgres.open(target.connectionString);
            postgres.execute(u"DROP DATABASE \""_s + target.databaseName + u"\""_s, {});
        } catch (const DatabaseError &) {
            // The error that made the restore fail is the one to report.
        }
    };
    try {
        // All tables and rows are written in one transaction, committed only after the last
        // numbered table.
        runIn(postgres, target.databaseName, {u"BEGIN TRANSACTION"_s});
        for (const auto &[table, rows] : expected) {
            // Numbered tables are not restored one by one here; the loop below restores them from
            // the reader's list of numbers.
            if (NumberedTables::parse(table).isNumbered())
                continue;
            const std::optional<QStringList> create = programCreateTable(table);
            if (!create)
                throw DatabaseError(u"The backup holds the table \""_s + table
                                    + u"\", which this version of the program does not know."_s);
            runIn(postgres, target.databaseName, *create);
            const ServerBackup::StoredRows stored = reader.realTable(table);
            postgres.insertStoredRows(table, stored.columns, stored.rows);
            // A table with no identity in the backup reads as 0 and keeps the server's own
            // sequence.
            if (const qint64 identity = identities.value(table, 0); identity > 0)
                postgres.setIdentityLastValue(table, identity);
        }
        for (const qint64 number : reader.numberedTables(LinesStem)) {
            runIn(postgres, target.databaseName, SchemaStatements::createOrderDetails(qint32(number)));
            ServerBackup::StoredRows rows = reader.numberedTable(LinesStem, number);
            // On PostgreSQL the numbered rows share one rows table, so each row gets its table
            // number in front and NumberColumn heads the columns; e.g. row (a, b) of table 7
            // becomes (7, a, b).
            for (QList<QVariant> &row : rows.rows)
                row.prepend(number);
            postgres.insertStoredRows(NumberedTables::rowsTable(LinesStem),
                                      QStringList{NumberedTables::NumberColumn} + rows.columns, rows.rows);
        }
        runIn(postgres, target.databaseName, {u"COMMIT TRANSACTION"_s});
    } catch (...) {
        drop();
        throw;
    }
    // The restored database starts with a forgotten up-to-date state under this connection string
    // and name.
    ForgetDatabaseIsUpToDate(target.connectionString, target.databaseName);
    // The counts are compared only after the commit; a difference drops the database again through
    // the same drop.
    return checkRowCounts(postgres, expected, target, drop);
}

} // namespace

namespace DatabaseBackup {

QString FileFilter()
{
    // ";;" separates the two filters of a file dialog: backups by FileExtension, then all files.
    return u"Kalvora Backup (*"_s + FileExtension + u");;All Files (*)"_s;
}

QString SuggestedFileName(const QString &databaseName, const QDateTime &takenAt)
{
    // Only the day is in the name, e.g. "Shop yyyy-MM-dd.kvbackup", so a second backup on the same
    // day gets the same name; AutomaticBackupDue relies on this.
    return databaseName + u' ' + takenAt.toString(u"yyyy-MM-dd"_s) + FileExtension;
}

ServerBackup::Header BackUp(EmbeddedServer &server, const DatabaseLocation &source, const QString &backupFile,
                            const QString &programVersion, const QDateTime &takenAt)
{
    const bool postgres = IsPostgresServer(source.connectionString);
    // The header stores the backend, the database name and the time to the second, without a time
    // zone.
    const ServerBackup::Header header{programVersion, postgres ? PostgresBackend : EmbeddedBackend,
                                      source.databaseName, takenAt.toString(u"yyyy-MM-ddTHH:mm:ss"_s)};
    if (postgres)
        backUpPostgres(server, source, backupFile, header);
    else
        ServerBackup::BackUpFile(databaseFileOf(server, source), backupFile, header);
    return header;
}

ServerBackup::Header ReadBackupFile(const QString &backupFile)
{
    return ServerBackup::ReadHeader(backupFile);
}

bool DatabaseExists(EmbeddedServer &server, const DatabaseLocation &location)
{
    if (IsPostgresServer(location.connectionString)) {
        PostgresConnection connection;
        connection.open(location.connectionString);
        try {
            // Selecting the database is the test: the missing-database message means false, and
            // any other error propagates.
            connection.execute(u"USE "_s + location.databaseName + u";"_s, {});
        } catch (const DatabaseError &error) {
            if (error.message() == MissingDatabaseMessage(location.databaseName))
                return false;
            throw;
        }
        return true;
    }
    // On the embedded server a database exists when its instance has a data file for the name.
    const QString instance = instanceOf(server, location.connectionString);
    return !FindDatabaseFile(server, instance, location.databaseName).second.isEmpty();
}

NameTaken::NameTaken(const QString &name)
    : DatabaseError(u"A database named \""_s + name + u"\" exists already; nothing was restored."_s)
{
}

QList<RestoredTable> Restore(EmbeddedServer &server, const QString &backupFile, const DatabaseLocation &target,
                             const QString &dataFolder, bool replaceExisting)
{
    // The header is read first, so a refused file throws before the name check or any change.
    ServerBackup::ReadHeader(backupFile);
    checkDatabaseName(target.databaseName);
    if (IsPostgresServer(target.connectionString))
        return restoreOnPostgres(backupFile, target, replaceExisting);
    const QString instance = instanceOf(server, target.connectionString);
    // Without replaceExisting a taken name throws NameTaken before any file is made.
    if (!replaceExisting && !FindDatabaseFile(server, instance, target.databaseName).second.isEmpty())
        throw NameTaken(target.databaseName);
    const QList<std::pair<QString, qint64>> expected = ServerBackup::TableRowCounts(backupFile);

    DatabaseFileSpecification file;
    file.logicalName = target.databaseName + u"_dat"_s;
    // The data file is placed in the data folder, named after the database.
    file.fileName = newDatabaseFile(dataFolder, target.databaseName, QDateTime::currentDateTime());
    // The callback fills the temporary file it is given from the backup; the server side of the
    // creation and replacement happens inside CreateDatabaseFileWithContent.
    CreateDatabaseFileWithContent(
        server, instance, target.databaseName, file,
        [&backupFile](const QString &temporary, qint32 token) {
            ServerBackup::CopyBackupInto(backupFile, temporary, token);
        },
        replaceExisting);
    ForgetDatabaseIsUpToDate(target.connectionString, target.databaseName);

    ServerConnection connection(server);
    connection.open(target.connectionString);
    // The counts are read over a new connection; on a difference the restored database is dropped
    // through dropDatabase.
    return checkRowCounts(connection, expected, target, [&] { dropDatabase(server, target); });
}


QString BackupsFolder(const QString &dataFolder)
{
    return QDir::cleanPath(dataFolder) + u"/Backups"_s;
}

namespace {

// The automatic backups of a database in the folder, oldest first: the
// names end in the date, so they sort by it.
QStringList automaticBackupsOf(const QString &folder, const QString &databaseName)
{
    // Matches exactly "<name> dddd-dd-dd<extension>", with the name and extension escaped, so
    // files of other names or with extra text are not counted as automatic backups.
    const QRegularExpression pattern(u"^"_s + QRegularExpression::escape(databaseName)
                                     + u" \\d{4}-\\d{2}-\\d{2}"_s + QRegularExpression::escape(FileExtension)
                                     + u"$"_s);
    QStringList names;
    // Sorting by name orders these files by date, since they share the same prefix before the
    // date.
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            names.append(name);
    }
    return names;
}

} // namespace

bool AutomaticBackupDue(const QString &folder, const QString &databaseName, const QDate &today)
{
    // Due when today's suggested file name is not yet in the folder; WallClockDateTime turns the
    // date into the time SuggestedFileName takes.
    return !QFileInfo::exists(folder + u'/' + SuggestedFileName(databaseName, WallClockDateTime(today)));
}

QString TakeAutomaticBackup(EmbeddedServer &server, const DatabaseLocation &source, const QString &folder,
                            const QString &programVersion, const QDateTime &now, int keep)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the folder \""_s + folder + u"\"."_s);
    const QString file = folder + u'/' + SuggestedFileName(source.databaseName, now);
    // The backup is written before pruning, so a failed backup throws and deletes nothing.
    BackUp(server, source, file, programVersion, now);
    QStringList backups = automaticBackupsOf(folder, source.databaseName);
    // A keep below 1 counts as 1, so today's file survives; the oldest go first, e.g. keep 3 with
    // 5 matching files removes the 2 oldest. A failed removal is ignored.
    while (backups.size() > qMax(keep, 1))
        QFile::remove(folder + u'/' + backups.takeFirst());
    return file;
}

} // namespace DatabaseBackup
