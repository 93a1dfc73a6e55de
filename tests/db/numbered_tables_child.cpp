// Opens a database as the program does its first operation on it, which
// moves the lines tables of an earlier version into their stored table, and
// prints "moving" before and "done" after (unbuffered), so that a test can
// kill it in between.
//
//   numbered_tables_child <connection string> <database name>
#include "config/ProgramSettings.h"
#include "db/DatabaseAccess.h"
#include "config/SettingsFile.h"
#include "db/DatabaseError.h"

#include <QCoreApplication>
#include <cstring>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void say(const char *text)
{
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text, strlen(text));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setConnectionString(arguments[1]);
    settings.setDatabaseName(arguments[2]);
    DatabaseHolder holder(settings);
    try {
        say("moving\n");
        DatabaseFrame frame(holder);
        frame.open({u"SELECT * FROM OrderDetails1"_s});
        say("done\n");
    } catch (const DatabaseError &error) {
        say(error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
