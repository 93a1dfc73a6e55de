#pragma once

#include <functional>

// What the user sees while a database operation runs. The program installs
// its busy cursor at start; without hooks (tools, tests of the stores)
// nothing shows.
class DatabaseBusyIndicator {
public:
    struct Hooks {
        std::function<void()> begin;
        std::function<void()> end;
        // Now and then while an operation waits for another program copy
        // or for a database server that is slow to answer (at most every
        // 50 ms): keeps the windows painted.
        std::function<void()> waiting = {};
    };
    static void install(Hooks hooks);
    static const Hooks &hooks();
};

// Shows the indicator for its lifetime, on every path out of the scope.
class DatabaseBusyScope {
public:
    DatabaseBusyScope();
    ~DatabaseBusyScope();
    DatabaseBusyScope(const DatabaseBusyScope &) = delete;
    DatabaseBusyScope &operator=(const DatabaseBusyScope &) = delete;
};
