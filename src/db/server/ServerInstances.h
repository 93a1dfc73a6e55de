#pragma once

#include <QList>
#include <QString>

#include <utility>

// Instances of the embedded server: one folder per instance below
// ~/.local/share/Brenmoor/Kalvora/Instances/, each with its catalogue of
// databases (name -> database file).
namespace ServerInstances {

inline constexpr const char *DefaultInstance = "SQLEXPRESS";

QString instancesRoot();
QString instanceFolder(const QString &instance);
QString catalogueFile(const QString &instance);
bool instanceExists(const QString &instance);
// Creates the folder and an empty catalogue when missing; throws DatabaseError.
void createInstance(const QString &instance);

} // namespace ServerInstances

// Creates the default instance SQLEXPRESS when it does not exist yet. The
// program calls it at start; it is cheap when the instance is there. Returns
// false when the instance cannot be made (an unwritable data folder); the
// first connection then reports why.
bool EnsureDefaultInstance();

// Where an OLE DB style connection string points.
struct ConnectionTarget {
    QString host;           // as written
    QString instance;       // MSSQLSERVER when none is named
    QString initialCatalog; // empty or "master" for none
    bool local = false;     // the host is this computer
};

// The key=value pairs of a connection string: keys trimmed and in lower
// case, values unquoted. Throws DatabaseError for a malformed string.
QList<std::pair<QString, QString>> ConnectionStringPairs(const QString &connectionString);

// Reads "Provider=...;Data Source=\"HOST\\INSTANCE\";Initial Catalog=master;..."
// Throws DatabaseError for a malformed string.
ConnectionTarget ParseConnectionString(const QString &connectionString);
