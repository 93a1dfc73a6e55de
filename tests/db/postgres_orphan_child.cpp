// Starts a PostgreSQL test server, prints its folder, and when a line
// arrives on its standard input ends at once, without stopping the server:
// a test program that crashed.
#include "PostgresTestServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    PostgresTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 2;
    }
    std::printf("%s\n", qPrintable(server.folder()));
    std::fflush(stdout);
    char line[16];
    [[maybe_unused]] const char *read = std::fgets(line, sizeof line, stdin);
    _exit(1);
}
