/*
 * Reads a key-value connection string into a PostgresTarget and throws DatabaseError for a bad
 * port, an unclosed '[', an instance name or a missing host. Data Source, Server and similar keys
 * go through readDataSource, which splits host from port. IsPostgresConnectionString looks only at
 * the provider pair and swallows parse errors, so a malformed string just answers false.
 */
#include "PostgresConnectionString.h"

#include "db/DatabaseError.h"
#include "db/server/ServerInstances.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Trims, then accepts any of three spellings in any case; every other provider value gives false.
bool isPostgresProvider(const QString &value)
{
    const QString provider = value.trimmed();
    return provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0
        || provider.compare(u"Postgres", Qt::CaseInsensitive) == 0
        || provider.compare(u"PgSQL", Qt::CaseInsensitive) == 0;
}

// toInt fails on "" or "54a", and "0" and "65536" are out of range, so all of these are rejected.
bool isPortNumber(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port < 65536;
}

// "host", "host:port", "host,port", "[v6 address]:port" or a socket folder
// ("/run/postgresql", "/tmp/x:5433").
void readDataSource(QString dataSource, PostgresTarget &target)
{
    dataSource = dataSource.trimmed();
    if (dataSource.startsWith(u"tcp:", Qt::CaseInsensitive))
        dataSource = dataSource.mid(4);
    QString port;
    // A bracketed address keeps its colons: "[::1]:5433" finds ']' at 4, rest ":5433", so the port
    // is "5433" and the host "::1".
    if (dataSource.startsWith(u'[')) {
        const qsizetype close = dataSource.indexOf(u']');
        if (close < 0)
            throw DatabaseError(u"The data source \""_s + dataSource + u"\" has no closing ']'."_s);
        const QString rest = dataSource.mid(close + 1);
        if (rest.startsWith(u':') || rest.startsWith(u','))
            port = rest.mid(1);
        else if (!rest.isEmpty())
            throw DatabaseError(u"The data source \""_s + dataSource + u"\" is not a host and port."_s);
        dataSource = dataSource.mid(1, close - 1);
    } else {
        // A comma always splits; a colon splits only when it is the only one. So "/tmp/x:5433"
        // gives host "/tmp/x" and port "5433", while an unbracketed "fe80::1" stays whole as the
        // host.
        qsizetype separator = dataSource.lastIndexOf(u',');
        if (separator < 0 && dataSource.count(u':') == 1)
            separator = dataSource.indexOf(u':');
        if (separator >= 0) {
            port = dataSource.mid(separator + 1).trimmed();
            dataSource = dataSource.left(separator).trimmed();
        }
    }
    if (!port.isEmpty() && !isPortNumber(port))
        throw DatabaseError(u"The port \""_s + port + u"\" of the data source is not a number from 1 to 65535."_s);
    // A backslash means a SQL Server instance name such as "host\name", which has no meaning here.
    if (dataSource.contains(u'\\'))
        throw DatabaseError(u"A PostgreSQL data source names a host (and port), not an instance: \""_s + dataSource
                            + u"\"."_s);
    // The port is set even when empty, so whichever of Data Source and Port comes later decides
    // it.
    target.host = dataSource;
    target.port = port;
}

// Only "SSPI", "true" or "yes" count as true, so "false" or "no" in a later pair turns integrated
// security off again.
bool isTrue(const QString &value)
{
    const QString v = value.trimmed();
    return v.compare(u"SSPI", Qt::CaseInsensitive) == 0 || v.compare(u"true", Qt::CaseInsensitive) == 0
        || v.compare(u"yes", Qt::CaseInsensitive) == 0;
}

} // namespace

QString PostgresTarget::loginKey() const
{
    // The fields are joined with newlines, so logins that differ in any field get different keys.
    return host + u'\n' + port + u'\n' + user + u'\n' + password;
}

bool IsPostgresConnectionString(const QString &connectionString)
{
    try {
        // The first provider pair decides; a string without one is not PostgreSQL.
        for (const auto &[key, value] : ConnectionStringPairs(connectionString)) {
            if (key == u"provider")
                return isPostgresProvider(value);
        }
    } catch (const DatabaseError &) {
        // A malformed string is the embedded server's to report.
    }
    return false;
}

PostgresTarget ParsePostgresConnectionString(const QString &connectionString)
{
    PostgresTarget target;
    bool integrated = false;
    // Pairs are read in order, so a later key overrides an earlier one for the same field. The
    // timeout is clamped: "abc" reads as 0 and becomes 1, and "900" becomes 600.
    for (const auto &[key, value] : ConnectionStringPairs(connectionString)) {
        if (key == u"data source" || key == u"server" || key == u"host" || key == u"address" || key == u"addr"
            || key == u"network address")
            readDataSource(value, target);
        else if (key == u"port")
            target.port = value.trimmed();
        else if (key == u"user id" || key == u"uid" || key == u"user" || key == u"user name" || key == u"username")
            target.user = value;
        else if (key == u"password" || key == u"pwd")
            target.password = value;
        else if (key == u"initial catalog" || key == u"database")
            target.initialCatalog = value.trimmed();
        else if (key == u"integrated security" || key == u"trusted_connection")
            integrated = isTrue(value);
        else if (key == u"connect timeout" || key == u"connection timeout" || key == u"timeout")
            target.connectTimeoutSeconds = qBound(1, value.trimmed().toInt(), 600);
    }
    // This check is for a Port key; readDataSource has already checked any port it read.
    if (!target.port.isEmpty() && !isPortNumber(target.port))
        throw DatabaseError(u"The port \""_s + target.port + u"\" is not a number from 1 to 65535."_s);
    if (target.host.isEmpty())
        throw DatabaseError(u"The connection string names no server: write Data Source=host:port."_s);
    // Integrated security drops any user and password given, whatever their order in the string.
    if (integrated) {
        target.user.clear();
        target.password.clear();
    }
    return target;
}
