#pragma once

#include "ScriptedSeam.h"

#include "shell/DesktopServices.h"
#include "shell/FileDialogs.h"
#include "shell/FontDialog.h"
#include "shell/PrintDialogs.h"

// File and folder choices: cancelled unless scripted.
using ScriptedFileDialogs = ScriptedSeam<FileDialogs, FileDialogRequest, QStringList>;

// Font choices: cancelled unless scripted.
using ScriptedFontDialog = ScriptedSeam<FontDialog, FontDialogRequest, std::optional<QFont>>;

// The print dialog and preview: cancelled unless scripted.
using ScriptedPrintDialogs = ScriptedSeam<PrintDialogs, PrintDialogRequest, bool>;

// Addresses handed to the desktop: recorded, and taken.
class ScriptedDesktop : public ScriptedSeam<DesktopServices, OpenUrlRequest, bool> {
public:
    ScriptedDesktop()
        : ScriptedSeam(true)
    {
    }

    QList<QUrl> urls() const
    {
        QList<QUrl> result;
        for (const OpenUrlRequest &request : requests())
            result.append(request.url);
        return result;
    }
};
