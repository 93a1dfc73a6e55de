// Creates the program's database once, as the creation dialog does, and
// ends. Used by the test of creations killed at any moment: it writes 'S'
// just before the creation begins and 'E' with the creation's duration in
// microseconds when it has ended (unbuffered), so that the test can aim its
// kill inside the creation and tell where it landed.
//
//   program_creation_child <database name> <file name> [<connection string>]
//
// The environment (HOME, XDG folders) is the calling test's.
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void mark(char letter)
{
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, &letter, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 && arguments.size() != 4)
        return 2;
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    if (arguments.size() == 4)
        settings.setConnectionString(arguments[3]);
    DatabaseHolder holder(settings);
    try {
        mark('S');
        QElapsedTimer timer;
        timer.start();
        CreateProgramDatabase(holder, arguments[1], arguments[2], 5);
        const QByteArray end = "E" + QByteArray::number(timer.nsecsElapsed() / 1000) + "\n";
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, end.constData(), size_t(end.size()));
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
