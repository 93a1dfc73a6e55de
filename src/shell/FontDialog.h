#pragma once

#include "Seam.h"

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

struct FontDialogRequest {
    QWidget *parent = nullptr;
    QString caption;
    QFont initial;
};

// The font choice; no answer means the user cancelled.
class FontDialog : public Seam<FontDialog, FontDialogRequest, std::optional<QFont>> {
public:
    static std::optional<QFont> choose(QWidget *parent, const QString &caption, const QFont &initial);
};
