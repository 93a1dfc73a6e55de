#include "PopupMenus.h"

#include <QAction>
#include <QMenu>

namespace {

QAction *showReal(const PopupMenuRequest &request)
{
    return request.menu->exec(request.position);
}

} // namespace

QAction *PopupMenus::exec(QMenu &menu, const QPoint &position)
{
    const bool scripted = isScripted();
    QAction *chosen = ask({&menu, position}, &showReal);
    // The real menu has triggered its entry already; a scripted choice is
    // triggered here, as a user's click would, when it is enabled.
    if (scripted && chosen && chosen->isEnabled())
        chosen->trigger();
    return chosen;
}
