/*
 * Asks for a font with Qt's font dialog through the Seam base's ask, and returns an empty optional
 * when the dialog is not accepted.
 */
#include "FontDialog.h"

#include <QFontDialog>

std::optional<QFont> FontDialog::choose(QWidget *parent, const QString &caption, const QFont &initial)
{
    return ask({parent, caption, initial}, [](const FontDialogRequest &request) -> std::optional<QFont> {
        bool accepted = false;
        const QFont font = QFontDialog::getFont(&accepted, request.initial, request.parent, request.caption);
        if (!accepted)
            return std::nullopt;
        return font;
    });
}
