#pragma once

#include <QCoreApplication>

// Creates the global window on first use; it is freed when the application
// ends.
template<typename Dialog, Dialog *&global>
Dialog *CreateOnce()
{
    if (!global) {
        global = new Dialog;
        qAddPostRoutine([] {
            delete global;
            global = nullptr;
        });
    }
    return global;
}
