#pragma once

// Shows the busy cursor for its lifetime; the normal cursor comes back on
// every path out of the scope, exceptions included.
class BusyCursor {
public:
    BusyCursor() { ShowBusyCursor(); }
    ~BusyCursor() { RestoreNormalCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // One level of the application's busy cursor on, and off again; without
    // a GUI application both do nothing.
    static void ShowBusyCursor();
    static void RestoreNormalCursor();
    // While the main thread waits for something (a database server that is
    // slow to answer): the windows repaint and timers run; the user's
    // input waits. Elsewhere it does nothing.
    static void LetWindowsRepaint();
};
