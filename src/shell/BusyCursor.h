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
    // While the program waits for another copy of itself: the windows
    // repaint (covered and uncovered, resized), but no click or key is
    // taken. Only on the GUI thread.
    static void KeepWindowsPainted();
};
