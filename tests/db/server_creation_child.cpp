// Creates and drops one database over and over, as the program's creation
// does it, until it is killed. Used by the test of creations killed at any
// moment. Prints a letter before and after each step (unbuffered), so that
// the test can tell where the kills landed:
//   C/c  CREATE DATABASE     T/t  tables and rows in one transaction
//   D/d  DROP DATABASE
//
//   server_creation_child <database name> <file name>
#include "db/DatabaseError.h"
#include "db/SchemaStatements.h"
#include "db/server/EmbeddedServer.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void mark(char letter)
{
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, &letter, 1);
}

QString joined(const QStringList &lines)
{
    return lines.join(u"\r\n"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    const QString name = arguments[1];
    const QString file = arguments[2];
    const QString use = u"USE "_s + name + u";\r\n"_s;
    try {
        EmbeddedServer server;
        ServerConnection connection(server);
        connection.open(u"Data Source="_s + QSysInfo::machineHostName() + u"\\SQLEXPRESS;Initial Catalog=master"_s);
        for (;;) {
            mark('C');
            connection.execute(joined(SchemaStatements::createDatabase(name, file, 5)), {});
            mark('c');
            mark('T');
            connection.execute(use + u"BEGIN TRANSACTION"_s, {});
            connection.execute(use + joined(SchemaStatements::createTable(SchemaStatements::databaseDetailsTable())), {});
            for (const auto &table : SchemaStatements::furtherTables())
                connection.execute(use + joined(SchemaStatements::createTable(table)), {});
            for (int i = 0; i < 14; ++i)
                connection.execute(use + u"INSERT INTO ContentCategories (Category) VALUES (:Name)"_s,
                                   {Parameter::wideString(u"Name"_s, u"Category "_s + QString::number(i))});
            connection.execute(use + u"COMMIT TRANSACTION"_s, {});
            mark('t');
            mark('D');
            connection.execute(u"USE master;\r\nDROP DATABASE \""_s + name + u"\""_s, {});
            mark('d');
        }
    } catch (const DatabaseError &error) {
        fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
