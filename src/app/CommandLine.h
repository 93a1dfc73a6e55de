#pragma once

#include <optional>

// The program's work without a window, for scheduled backups:
//
//   kalvora --backup FILE
//   kalvora --restore FILE --database NAME
//   kalvora --help
//
// The database in use and its server come from the settings file. Runs
// before any window (or the display) is touched; returns the exit code, or
// nothing when the arguments ask for the program's window.
std::optional<int> RunCommandLine(int argc, char **argv);

// The exit codes.
enum CommandLineExit : int {
    ExitDone = 0,
    ExitUsage = 1,        // unknown option, missing file or database name
    ExitFailed = 2,       // the backup or restore failed (server, disk full, ...); nothing was left half made
    ExitRefusedFile = 3,  // the file is no sound backup (missing, damaged, incomplete, another program's)
    ExitNameTaken = 4,    // a database of the restore's name exists already
};
