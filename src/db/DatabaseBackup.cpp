#include "DatabaseBackup.h"

#include "DatabaseAccess.h"
#include "QueryResult.h"
#include "SchemaUpgrade.h"
#include "db/server/DatabaseFiles.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/ServerErrors.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString EmbeddedBackend = u"Embedded server"_s;

void refusePostgres(const QString &connectionString)
{
    if (IsPostgresServer(connectionString))
        throw DatabaseError(u"Backing up and restoring a database on a PostgreSQL server is not possible yet; "
                            "only databases of the embedded server can be backed up and restored."_s);
}

// The instance of the embedded server the connection string names, once a
// connection to it has opened (else its error).
QString instanceOf(EmbeddedServer &server, const QString &connectionString)
{
    ServerConnection connection(server);
    connection.open(connectionString);
    connection.close();
    return ParseConnectionString(connectionString).instance;
}

QString databaseFileOf(EmbeddedServer &server, const DatabaseBackup::DatabaseLocation &location)
{
    const QString instance = instanceOf(server, location.connectionString);
    const QString file = FindDatabaseFile(server, instance, location.databaseName).second;
    if (file.isEmpty())
        throw DatabaseError(MissingDatabaseMessage(location.databaseName));
    return file;
}

// A name that the program's "USE" line can select as it stands.
void checkDatabaseName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw DatabaseError(u"Type a name for the restored database."_s);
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
    if (QFileInfo::exists(file))
        file = folder + u'/' + name + u" restored "_s + now.toString(u"yyyy-MM-dd HH-mm-ss-zzz"_s) + u".mdf"_s;
    return file;
}

// The row count of a table through the program's own statements.
qint64 countRows(DatabaseConnection &connection, const QString &databaseName, const QString &table)
{
    QueryResult result(connection.execute(
        u"USE "_s + databaseName + u";\r\nSELECT COUNT(*) AS RowsInTable FROM \""_s + table + u"\""_s, {}));
    result.first();
    return result.field(u"RowsInTable"_s).asInteger();
}

void dropDatabase(EmbeddedServer &server, const DatabaseBackup::DatabaseLocation &location)
{
    try {
        ServerConnection connection(server);
        connection.open(location.connectionString);
        connection.execute(u"DROP DATABASE \""_s + location.databaseName + u"\""_s, {});
    } catch (const DatabaseError &) {
        // The difference that made the restore fail is what the user learns.
    }
}

} // namespace

namespace DatabaseBackup {

QString FileFilter()
{
    return u"Kalvora Backup (*"_s + FileExtension + u");;All Files (*)"_s;
}

QString SuggestedFileName(const QString &databaseName, const QDateTime &takenAt)
{
    return databaseName + u' ' + takenAt.toString(u"yyyy-MM-dd"_s) + FileExtension;
}

ServerBackup::Header BackUp(EmbeddedServer &server, const DatabaseLocation &source, const QString &backupFile,
                            const QString &programVersion, const QDateTime &takenAt)
{
    refusePostgres(source.connectionString);
    const ServerBackup::Header header{programVersion, EmbeddedBackend, source.databaseName,
                                      takenAt.toString(u"yyyy-MM-ddTHH:mm:ss"_s)};
    ServerBackup::BackUpFile(databaseFileOf(server, source), backupFile, header);
    return header;
}

ServerBackup::Header ReadBackupFile(const QString &backupFile)
{
    return ServerBackup::ReadHeader(backupFile);
}

bool DatabaseExists(EmbeddedServer &server, const DatabaseLocation &location)
{
    refusePostgres(location.connectionString);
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
    refusePostgres(target.connectionString);
    ServerBackup::ReadHeader(backupFile);
    checkDatabaseName(target.databaseName);
    const QString instance = instanceOf(server, target.connectionString);
    if (!replaceExisting && !FindDatabaseFile(server, instance, target.databaseName).second.isEmpty())
        throw NameTaken(target.databaseName);
    const QList<std::pair<QString, qint64>> expected = ServerBackup::TableRowCounts(backupFile);

    DatabaseFileSpecification file;
    file.logicalName = target.databaseName + u"_dat"_s;
    file.fileName = newDatabaseFile(dataFolder, target.databaseName, QDateTime::currentDateTime());
    CreateDatabaseFileWithContent(
        server, instance, target.databaseName, file,
        [&backupFile](const QString &temporary, qint32 token) {
            ServerBackup::CopyBackupInto(backupFile, temporary, token);
        },
        replaceExisting);
    ForgetDatabaseIsUpToDate(target.connectionString, target.databaseName);

    QList<RestoredTable> restored;
    ServerConnection connection(server);
    connection.open(target.connectionString);
    for (const auto &[table, rows] : expected) {
        qint64 found = -1;
        QString failure;
        try {
            found = countRows(connection, target.databaseName, table);
        } catch (const DatabaseError &error) {
            failure = error.message();
        }
        if (found != rows) {
            connection.close();
            dropDatabase(server, target);
            throw DatabaseError(u"The restored database did not hold what the backup holds: the table \""_s + table
                                + u"\" has "_s + QString::number(rows) + u" rows in the backup, but "_s
                                + (failure.isEmpty() ? QString::number(found) + u" were restored."_s
                                                     : u"it could not be read: "_s + failure)
                                + u" The restored database was removed again."_s);
        }
        restored.append({table, rows});
    }
    return restored;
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
    const QRegularExpression pattern(u"^"_s + QRegularExpression::escape(databaseName)
                                     + u" \\d{4}-\\d{2}-\\d{2}"_s + QRegularExpression::escape(FileExtension)
                                     + u"$"_s);
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            names.append(name);
    }
    return names;
}

} // namespace

bool AutomaticBackupDue(const QString &folder, const QString &databaseName, const QDate &today)
{
    return !QFileInfo::exists(folder + u'/' + SuggestedFileName(databaseName, QDateTime(today, QTime(0, 0))));
}

QString TakeAutomaticBackup(EmbeddedServer &server, const DatabaseLocation &source, const QString &folder,
                            const QString &programVersion, const QDateTime &now, int keep)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the folder \""_s + folder + u"\"."_s);
    const QString file = folder + u'/' + SuggestedFileName(source.databaseName, now);
    BackUp(server, source, file, programVersion, now);
    QStringList backups = automaticBackupsOf(folder, source.databaseName);
    while (backups.size() > qMax(keep, 1))
        QFile::remove(folder + u'/' + backups.takeFirst());
    return file;
}

} // namespace DatabaseBackup
