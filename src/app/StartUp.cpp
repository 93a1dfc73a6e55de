#include "StartUp.h"

#include "Main.h"
#include "app/shell/ProgramIcons.h"
#include "app/shell/DialogStartupError.h"
#include "app/shell/ProgressWindowForm.h"
#include "config/Settings.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/shell/ProgramFiles.h"

void CreateProgramWindows()
{
    ChooseIconTheme();
    FormMain = new TFormMain;
    new TFormSettings(FormMain);
    CreateFormProgress();
}

void ShowMainWindow()
{
    FormMain->show();
}

void DestroyProgramWindows()
{
    // The settings dialog is a child of the main window and goes with it.
    delete FormMain;
    FormMain = nullptr;
}

void ShowStartupError(const QString &message)
{
    TFormErrorDialogStartup::Choice choice = TFormErrorDialogStartup::Choice::None;
    {
        TFormErrorDialogStartup dialog;
        dialog.setErrorMessage(message + QStringLiteral("."));
        dialog.exec();
        choice = dialog.choice();
    }
    switch (choice) {
    case TFormErrorDialogStartup::Choice::DownloadServer:
        QDesktopServices::openUrl(QUrl::fromLocalFile(HelpPagePath()).resolved(QUrl(QStringLiteral("#database"))));
        break;
    case TFormErrorDialogStartup::Choice::OpenSqlSettings:
        if (FormSettings)
            FormSettings->exec();
        break;
    case TFormErrorDialogStartup::Choice::CreateDatabase:
    case TFormErrorDialogStartup::Choice::None:
        break;
    }
}
