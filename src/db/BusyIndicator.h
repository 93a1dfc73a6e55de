#pragma once

#include <functional>

// What the user sees while a database operation runs. The program installs
// its busy cursor at start, and lets its windows repaint while an operation
// waits for a server that is slow to answer; without hooks (tools, tests of
// the stores) nothing shows.
class DatabaseBusyIndicator {
public:
    struct Hooks {
        Hooks() = default;
        Hooks(std::function<void()> onBegin, std::function<void()> onEnd, std::function<void()> onWait = {})
            : begin(std::move(onBegin)), end(std::move(onEnd)), whileWaiting(std::move(onWait))
        {
        }
        std::function<void()> begin;
        std::function<void()> end;
        // Called now and then on the waiting thread while a server has not
        // answered yet.
        std::function<void()> whileWaiting;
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
