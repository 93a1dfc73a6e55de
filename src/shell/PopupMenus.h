#pragma once

#include "Seam.h"

#include <QPoint>

class QAction;
class QMenu;

struct PopupMenuRequest {
    QMenu *menu = nullptr;
    QPoint position; // global
};

// Every popup menu of the program is shown through exec(), so that a test
// can choose an entry instead of a user.
class PopupMenus : public Seam<PopupMenus, PopupMenuRequest, QAction *> {
public:
    // Shows the menu at the global position until an entry is chosen or the
    // menu is closed; the chosen entry has been triggered when this returns.
    // Returns the entry, or nullptr.
    static QAction *exec(QMenu &menu, const QPoint &position);
};
