#pragma once

// What the worker programs that play another program copy share: a line of
// output the test reads at once, and the main function, which writes a
// database error to the error output and ends with exit code 1.

#include "db/DatabaseError.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

inline void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs `run` with the program's arguments.
inline int RunCopyWorker(int argc, char **argv, int (*run)(const QStringList &arguments))
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
