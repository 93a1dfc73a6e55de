#pragma once

// Shows the busy cursor for its lifetime; the normal cursor comes back on
// every path out of the scope, exceptions included.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
