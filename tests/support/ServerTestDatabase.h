#pragma once

#include "config/SettingsFile.h"
#include "db/DatabaseError.h"
#include "db/SchemaStatements.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A fresh database with the program's tables on a server of its own, in a
// folder of the isolated home.
class ServerTestDatabase {
public:
    // The program's default connection string on this machine.
    static QString defaultConnectionString() { return DefaultConnectionString(ComputerName()); }

    static QString dataFolder()
    {
        const QString folder = QDir::homePath() + u"/Kalvora Data"_s;
        QDir().mkpath(folder);
        return folder;
    }

    static QString uniqueName(const QString &prefix)
    {
        static int counter = 0;
        return prefix + QString::number(++counter);
    }

    explicit ServerTestDatabase(EmbeddedServer &server, bool withTables = true)
        : connection(server), name(uniqueName(u"TestDb"_s))
    {
        connection.open(defaultConnectionString());
        connection.execute(SchemaStatements::createDatabase(name, dataFolder() + u'/' + name + u".mdf"_s, 5)
                               .join(u"\r\n"_s),
                           {});
        if (!withTables)
            return;
        run(SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()));
        for (const auto &table : SchemaStatements::furtherTables())
            run(SchemaStatements::createTable(table));
    }

    // Runs the lines after "USE name;".
    ResultSet run(const QStringList &lines, const Parameters &parameters = {})
    {
        QStringList text{u"USE "_s + name + u";"_s};
        text += lines;
        return connection.execute(text.join(u"\r\n"_s), parameters);
    }

    // The message of the error the lines raise, or an empty string.
    QString errorOf(const QStringList &lines, const Parameters &parameters = {})
    {
        try {
            run(lines, parameters);
        } catch (const DatabaseError &error) {
            return error.message();
        }
        return {};
    }

    qsizetype rowCount(const QString &table)
    {
        return run({u"SELECT * FROM \""_s + table + u"\""_s}).rows.size();
    }

    QString fileName() const { return dataFolder() + u'/' + name + u".mdf"_s; }

    ServerConnection connection;
    QString name;
};

// The values of one column of a result, in order.
inline QList<QVariant> columnValues(const ResultSet &result, const QString &column)
{
    const qsizetype index = result.columnNames.indexOf(column);
    QList<QVariant> values;
    for (const auto &row : result.rows)
        values.append(row.value(index));
    return values;
}
