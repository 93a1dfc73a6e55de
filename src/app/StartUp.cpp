#include "StartUp.h"

#include "Main.h"
#include "app/shell/ProgramIcons.h"
#include "app/shell/DialogStartupError.h"
#include "app/shell/ProgressWindowForm.h"
#include "config/Settings.h"
#include "db/CreateDatabase.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseError.h"
#include "db/server/ServerInstances.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/shell/ProgramFiles.h"

namespace {

// The first reading of the price list: where a missing or unreachable
// database shows itself at start.
void ProbeDatabase()
{
    try {
        ProbeDatabaseAtStartup();
    } catch (const DatabaseError &error) {
        ShowStartupError(error.message());
    }
}

} // namespace

void CreateProgramWindows()
{
    ChooseIconTheme();
    EnsureDefaultInstance();
    FormMain = new TFormMain;
    new TFormSettings(FormMain);
    CreateFormProgress();
    ProbeDatabase();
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
        ShowCreateDatabaseDialog(FormMain);
        break;
    case TFormErrorDialogStartup::Choice::None:
        break;
    }
}
