/*
 * Maps instance names to folders under the per-user generic data location, creates an instance's
 * folder and SQLite catalogue when asked, and parses OLE DB style connection strings into a host,
 * an instance and an initial catalogue. A name is always checked before any path is built from it,
 * so instanceFolder() and everything that calls it throw DatabaseError for a bad name without
 * touching the file system. ConnectionStringPairs() splits the text into pairs, reading each value
 * with readConnectionValue(). ParseConnectionString() then keeps the keys it knows from those
 * pairs.
 */
#include "ServerInstances.h"

#include "DatabaseFiles.h"
#include "SqlTokenizer.h"
#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Trimmed and upper-cased, so "sqlexpress" and " SQLExpress" name the same folder.
QString folderName(const QString &instance)
{
    return instance.trimmed().toUpper();
}

// As SQL Server names instances: 1 to 16 letters, digits, '_', '$' or '#',
// beginning with a letter, '_' or '#'. The name becomes a folder name.
bool isValidInstanceName(const QString &instance)
{
    // The first character plus {0,15} more gives 1 to 16 in all. '/', '\' and '.' are refused, so
    // the folder always lies directly under instancesRoot().
    static const QRegularExpression pattern(u"^[A-Za-z_#][A-Za-z0-9_$#]{0,15}$"_s);
    return pattern.match(instance.trimmed()).hasMatch();
}

const QString MalformedConnectionString
    = u"Format of the initialization string is not valid: it must be key=value pairs separated by semicolons, "
      "each quote closed."_s;

// One value of a connection string, read from `at` to the ';' that ends it
// (or the end), as SQL Server reads it: a value that begins with " or ' runs
// to its closing quote, a doubled quote standing for one (so it may hold
// ';', blanks and the other quote); any other value runs to the next ';'
// and keeps the quotes inside it. Blanks around a value are left out.
QString readConnectionValue(const QString &text, qsizetype &at)
{
    // Example: the value `"a;""b" ;x` yields a;"b and leaves `at` on the ';'.
    while (at < text.size() && text[at].isSpace())
        ++at;
    if (at < text.size() && (text[at] == u'"' || text[at] == u'\'')) {
        const QChar quote = text[at++];
        QString value;
        for (;;) {
            if (at >= text.size())
                throw DatabaseError(MalformedConnectionString);
            if (text[at] == quote) {
                if (at + 1 < text.size() && text[at + 1] == quote) {
                    value += quote;
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            value += text[at++];
        }
        // After the closing quote, only blanks may come before the ';' or the end. For example
        // `'x' y` throws.
        while (at < text.size() && text[at].isSpace())
            ++at;
        if (at < text.size() && text[at] != u';')
            throw DatabaseError(MalformedConnectionString);
        return value;
    }
    // Unquoted: `ab"c ;` gives ab"c. `at` is left on the ';' itself (or the end), and the caller
    // steps over it.
    const qsizetype end = text.indexOf(u';', at);
    const QString value = text.mid(at, (end < 0 ? text.size() : end) - at).trimmed();
    at = end < 0 ? text.size() : end;
    return value;
}

bool isLocalHost(const QString &host)
{
    // Empty, ".", "(local)", "localhost" (in any case), this machine's host name, or a loopback
    // address count as this computer. Other spellings of the same machine do not.
    const QString h = host.trimmed();
    if (h.isEmpty() || h == u"." || h.compare(u"(local)", Qt::CaseInsensitive) == 0
        || h.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    if (h.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return true;
    return h == u"127.0.0.1" || h == u"::1";
}

} // namespace

namespace ServerInstances {

QString instancesRoot()
{
    // Ends in '/', so instanceFolder() only appends the folder name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Brenmoor/Kalvora/Instances/"_s;
}

QString instanceFolder(const QString &instance)
{
    // Checked first, so no path is ever built from an invalid name.
    if (!isValidInstanceName(instance))
        throw DatabaseError(u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. \""_s
                            + QuotedInMessage(instance)
                            + u"\" is not a valid instance name: 1 to 16 letters, digits, _, $ or #, beginning "
                              "with a letter, _ or #."_s);
    return instancesRoot() + folderName(instance);
}

QString catalogueFile(const QString &instance)
{
    return instanceFolder(instance) + u"/Catalogue.db"_s;
}

bool instanceExists(const QString &instance)
{
    return isValidInstanceName(instance) && QFileInfo::exists(catalogueFile(instance));
}

void createInstance(const QString &instance)
{
    // An instance counts as present only when its catalogue file exists. A folder without a
    // catalogue is filled in below, and mkpath() succeeds on a folder that already exists.
    if (instanceExists(instance))
        return;
    if (!QDir().mkpath(instanceFolder(instance)))
        throw DatabaseError(u"Cannot create the folder of the server instance \""_s + instanceFolder(instance)
                            + u"\"."_s);
    // CreateNew, because the existence check above found no catalogue file.
    SqliteDatabase catalogue(catalogueFile(instance), SqliteDatabase::OpenMode::CreateNew);
    catalogue.run(u"PRAGMA journal_mode = WAL"_s);
    catalogue.run(u"PRAGMA application_id = "_s + QString::number(SqliteDatabase::CatalogueApplicationId));
    catalogue.run(u"CREATE TABLE IF NOT EXISTS Databases ("
                  "Name TEXT NOT NULL UNIQUE COLLATE KVCI, "
                  "FileName TEXT NOT NULL, "
                  "LogicalName TEXT, "
                  "SizeMB INTEGER)"_s);
    PrepareCatalogue(catalogue);
}

} // namespace ServerInstances

bool EnsureDefaultInstance()
{
    // Only DatabaseError is turned into false. Any other exception leaves this function.
    try {
        ServerInstances::createInstance(QString::fromLatin1(ServerInstances::DefaultInstance));
    } catch (const DatabaseError &) {
        return false;
    }
    return true;
}

QList<std::pair<QString, QString>> ConnectionStringPairs(const QString &connectionString)
{
    QList<std::pair<QString, QString>> pairs;
    qsizetype at = 0;
    // Example: "Server=.;;Database=x" gives (server, .) then (database, x). The empty run between
    // the two ';' is skipped.
    while (at < connectionString.size()) {
        const qsizetype end = connectionString.indexOf(u';', at);
        const qsizetype equals = connectionString.indexOf(u'=', at);
        // No '=' before the next ';' (or none at all) means this run holds no pair.
        if (equals < 0 || (end >= 0 && end < equals)) {
            // Only blanks between two semicolons, or after the last one.
            const QString rest = connectionString.mid(at, (end < 0 ? connectionString.size() : end) - at);
            if (!rest.trimmed().isEmpty())
                throw DatabaseError(MalformedConnectionString);
            at = end < 0 ? connectionString.size() : end + 1;
            continue;
        }
        // Keys are lower-cased so callers compare them in one spelling. Values keep their case. A
        // repeated key is appended again, not merged.
        const QString key = connectionString.mid(at, equals - at).trimmed().toLower();
        at = equals + 1;
        const QString value = readConnectionValue(connectionString, at);
        pairs.append({key, value});
        // Steps over the ';' that readConnectionValue() stopped on. At the end of the text this
        // only moves past the size, which also ends the loop.
        ++at; // the ';'
    }
    return pairs;
}

ConnectionTarget ParseConnectionString(const QString &connectionString)
{
    ConnectionTarget target;
    QString dataSource;
    // A later duplicate key overwrites an earlier one, so the last occurrence wins.
    for (const auto &[key, value] : ConnectionStringPairs(connectionString)) {
        if (key == u"data source" || key == u"server" || key == u"address" || key == u"addr"
            || key == u"network address")
            dataSource = value;
        else if (key == u"initial catalog" || key == u"database")
            target.initialCatalog = value;
    }
    dataSource = dataSource.trimmed();
    // A protocol prefix is dropped. Example: "tcp:myhost,1433" becomes "myhost,1433".
    if (dataSource.startsWith(u"tcp:", Qt::CaseInsensitive) || dataSource.startsWith(u"np:", Qt::CaseInsensitive)
        || dataSource.startsWith(u"lpc:", Qt::CaseInsensitive))
        dataSource = dataSource.mid(dataSource.indexOf(u':') + 1);
    const qsizetype slash = dataSource.indexOf(u'\\');
    target.host = slash < 0 ? dataSource : dataSource.left(slash);
    target.instance = slash < 0 ? u"MSSQLSERVER"_s : dataSource.mid(slash + 1).trimmed();
    // The ",port" part of the host is cut off. "myhost,1433" gives host "myhost" and, with no '\',
    // instance MSSQLSERVER.
    const qsizetype comma = target.host.indexOf(u',');
    if (comma >= 0)
        target.host = target.host.left(comma);
    target.host = target.host.trimmed();
    target.local = isLocalHost(target.host);
    // Only an invalid name reaches instanceFolder(), which throws the naming error. A valid one is
    // returned without any file being looked at.
    if (!isValidInstanceName(target.instance))
        ServerInstances::instanceFolder(target.instance); // throws the error for the name
    return target;
}
