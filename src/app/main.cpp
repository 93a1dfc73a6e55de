#include "Application.h"
#include "CommandLine.h"
#include "StartUp.h"

#include "shell/ProgramFiles.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    // --backup and --restore work without a window (and without a display).
    if (const std::optional<int> exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    KalvoraApplication application(argc, argv);
    // Printing and help need these folders; without them the program still
    // runs, and whoever installed it learns why those fail.
    for (const QString &folder : MissingProgramFilesFolders())
        std::fprintf(stderr, "kalvora: the folder %s is missing; printing languages or help will not work\n",
                     qPrintable(folder));
    ProgramWindows windows;
    windows.showMainWindow();
    return KalvoraApplication::exec();
}
