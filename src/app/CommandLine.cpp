/*
 * Handles the windowless backup and restore. RunCommandLine first scans the raw arguments for any
 * known option; only then does it build a QCoreApplication, parse the arguments with readOptions
 * and load the settings that name the server and the database. backUp and restore each open their
 * own EmbeddedServer and map the errors thrown by DatabaseBackup to the CommandLineExit codes,
 * printing one line on standard error through say.
 */
#include "CommandLine.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "db/DatabaseBackup.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/ServerInstances.h"
#include "shell/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Printed to standard error after a wrong option and to standard output for --help; its list of
// exit codes matches the CommandLineExit values.
const char *const usageText =
    "Usage: kalvora [--backup FILE | --restore FILE --database NAME | --help]\n"
    "\n"
    "Without options the program opens its window.\n"
    "\n"
    "  --backup FILE                    write the database in use to FILE (replaced when it exists)\n"
    "  --restore FILE --database NAME   restore the backup FILE into the new database NAME\n"
    "  --help                           show this text\n"
    "\n"
    "The server and the database in use are those of the settings file (Options > Settings...).\n"
    "A restore never replaces a database that exists; the program's window asks before it does.\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  wrong options\n"
    "  2  the backup or restore failed (the server, a full disk...); no half file or database is left\n"
    "  3  the file is no Kalvora backup, or it is damaged or incomplete; nothing was changed\n"
    "  4  a database of that name exists already; nothing was changed\n";

// Any one of these anywhere among the arguments makes the run windowless, even beside unknown
// ones, which readOptions then reports.
bool isCommandLineOption(const QString &argument)
{
    return argument == u"--backup" || argument == u"--restore" || argument == u"--database"
        || argument == u"--help" || argument == u"-h";
}

void say(const QString &message)
{
    std::fprintf(stderr, "kalvora: %s\n", qPrintable(message));
}

// A non-empty error means the parse failed; help is honoured before the consistency checks.
struct Options {
    QString backupFile;
    QString restoreFile;
    QString databaseName;
    bool help = false;
    QString error;
};

// Starts at index 1 to skip the program's name and stops at the first error. An option given twice
// keeps its later value: "--backup a --backup b" writes b.
Options readOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto value = [&](QString &into) {
            // A value starting with "--" counts as missing: "--backup --help" fails with "--backup
            // needs a value.". A value with a single dash, such as "-h", is taken as the value.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(u"--"_s))
                options.error = argument + u" needs a value."_s;
            else
                into = arguments[++i];
        };
        if (argument == u"--backup")
            value(options.backupFile);
        else if (argument == u"--restore")
            value(options.restoreFile);
        else if (argument == u"--database")
            value(options.databaseName);
        else if (argument == u"--help" || argument == u"-h")
            options.help = true;
        else
            options.error = u"unknown option "_s + argument + u'.';
        if (!options.error.isEmpty())
            return options;
    }
    // Returned before the checks below, so "--help --backup x --restore y" only shows the help.
    if (options.help)
        return options;
    // Example: "--restore f" alone fails on the missing name, and "--database n" alone fails
    // because it needs --restore.
    if (!options.backupFile.isEmpty() && !options.restoreFile.isEmpty())
        options.error = u"--backup and --restore cannot be given together."_s;
    else if (!options.restoreFile.isEmpty() && options.databaseName.isEmpty())
        options.error = u"--restore needs --database NAME, the name of the new database."_s;
    else if (options.restoreFile.isEmpty() && !options.databaseName.isEmpty())
        options.error = u"--database belongs to --restore."_s;
    return options;
}

int backUp(const ProgramSettings &settings, const QString &file)
{
    EmbeddedServer server;
    // Made absolute against the working folder, so the backup and the message both use the full
    // path.
    const QString path = QFileInfo(file).absoluteFilePath();
    try {
        DatabaseBackup::BackUp(server, {settings.connectionString(), settings.databaseName()}, path,
                               ProgramVersionText(), WallClockNow());
    } catch (const DatabaseError &error) {
        say(error.message());
        return ExitFailed;
    }
    say(u"the database \""_s + settings.databaseName() + u"\" was backed up to \""_s + path + u"\"."_s);
    return ExitDone;
}

int restore(const ProgramSettings &settings, const QString &file, const QString &name)
{
    EmbeddedServer server;
    const QString path = QFileInfo(file).absoluteFilePath();
    try {
        // Passes false for replace, so an existing name ends as NameTaken and exit code 4 rather
        // than replacing it.
        const auto tables = DatabaseBackup::Restore(server, path, {settings.connectionString(), name},
                                                    settings.dataFolder(), false);
        qint64 rows = 0;
        for (const DatabaseBackup::RestoredTable &table : tables)
            rows += table.rows;
        say(u"\""_s + path + u"\" was restored into the database \""_s + name + u"\": "_s
            + QString::number(tables.size()) + u" tables, "_s + QString::number(rows)
            + u" rows, each table's rows counted. Choose it in Options > Settings... to use it."_s);
        return ExitDone;
    } catch (const ServerBackup::RefusedFile &error) {
        say(error.message());
        return ExitRefusedFile;
    } catch (const DatabaseBackup::NameTaken &error) {
        say(error.message());
        return ExitNameTaken;
    } catch (const DatabaseError &error) {
        say(error.message());
        return ExitFailed;
    }
}

} // namespace

// Decides before any application object exists; std::nullopt tells the caller to start the window
// program.
std::optional<int> RunCommandLine(int argc, char **argv)
{
    bool wanted = false;
    for (int i = 1; i < argc; ++i)
        wanted = wanted || isCommandLineOption(QString::fromLocal8Bit(argv[i]));
    if (!wanted)
        return std::nullopt;
    // Only a core application, so no display is needed; the names are the same as those of the
    // window program's application object.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"Kalvora"_s);
    QCoreApplication::setOrganizationName(u"Brenmoor"_s);
    const Options options = readOptions(QCoreApplication::arguments());
    if (!options.error.isEmpty()) {
        say(options.error);
        // The usage text follows the one-line error on standard error, leaving standard output
        // empty.
        std::fputs(usageText, stderr);
        return ExitUsage;
    }
    if (options.help) {
        std::fputs(usageText, stdout);
        return ExitDone;
    }
    EnsureDefaultInstance();
    ProgramSettings settings;
    settings.load();
    // Otherwise the run is a restore; the help and error cases have returned above.
    if (!options.backupFile.isEmpty())
        return backUp(settings, options.backupFile);
    return restore(settings, options.restoreFile, options.databaseName);
}
