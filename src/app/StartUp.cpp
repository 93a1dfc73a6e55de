#include "StartUp.h"

#include "Main.h"
#include "config/ProgramSettings.h"
#include "config/ui/Settings.h"
#include "content/ui/ContentManagerPage.h"
#include "db/DatabaseAccess.h"
#include "db/server/ServerInstances.h"
#include "db/ui/CreateDatabase.h"
#include "shell/BusyCursor.h"
#include "shell/DesktopServices.h"
#include "shell/DialogStartupError.h"
#include "shell/ModalDialogs.h"
#include "shell/ProgramFiles.h"
#include "shell/ProgramIcons.h"
#include "shell/ProgressWindowForm.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

ProgramWindows::ProgramWindows()
{
    ChooseIconTheme();
    DatabaseBusyIndicator::install({&BusyCursor::ShowBusyCursor, &BusyCursor::RestoreNormalCursor});
    EnsureDefaultInstance();
    m_settings = std::make_unique<ProgramSettings>();
    m_main = std::make_unique<TFormMain>(*m_settings);
    m_settingsDialog = new TFormSettings(*m_settings, m_main.get());
    QObject::connect(m_main.get(), &TFormMain::settingsRequested, m_main.get(), [this] { showSettingsDialog(); });
    QObject::connect(m_main.get(), &TFormMain::createDatabaseRequested, m_main.get(),
                     [this] { showCreateDatabaseDialog(); });
    CreateFormProgress();
    probeDatabase();
    auto *content = static_cast<ContentManagerPage *>(m_main->page(PageId::ContentManager));
    content->CreateFormContentCategorySelect();
    // OK in the settings dialog: new thumbnails, and the order listed again.
    QObject::connect(m_settingsDialog, &TFormSettings::settingsConfirmed, content,
                     &ContentManagerPage::SettingsConfirmed);
}

ProgramWindows::~ProgramWindows()
{
    m_main.reset();
    DatabaseBusyIndicator::install({});
}

void ProgramWindows::showMainWindow()
{
    m_main->show();
}

// The first reading of the price list: where a missing or unreachable
// database shows itself at start.
void ProgramWindows::probeDatabase()
{
    try {
        ProbeDatabaseAtStartup(*m_settings);
    } catch (const DatabaseError &error) {
        ShowStartupError(error.message());
    }
}

void ProgramWindows::showSettingsDialog()
{
    ModalDialogs::exec(*m_settingsDialog);
}

void ProgramWindows::showCreateDatabaseDialog()
{
    if (!m_createDatabase) {
        m_createDatabase = new TFormCreateDatabase(*m_settings, m_main.get());
        QObject::connect(m_createDatabase, &TFormCreateDatabase::databaseChosen, m_main.get(),
                         [this](const QString &name) { useNewDatabase(name); });
    }
    ModalDialogs::exec(*m_createDatabase);
}

void ProgramWindows::useNewDatabase(const QString &name)
{
    m_settings->setDatabaseName(name);
    m_settingsDialog->SaveSettings();
}

void ProgramWindows::ShowStartupError(const QString &message)
{
    TFormErrorDialogStartup::Choice choice = TFormErrorDialogStartup::Choice::None;
    {
        TFormErrorDialogStartup dialog;
        dialog.setErrorMessage(message + u"."_s);
        ModalDialogs::exec(dialog);
        choice = dialog.choice();
    }
    switch (choice) {
    case TFormErrorDialogStartup::Choice::DownloadServer:
        DesktopServices::openUrl(QUrl::fromLocalFile(HelpPagePath()).resolved(QUrl(u"#database"_s)));
        break;
    case TFormErrorDialogStartup::Choice::OpenSqlSettings:
        showSettingsDialog();
        break;
    case TFormErrorDialogStartup::Choice::CreateDatabase:
        showCreateDatabaseDialog();
        break;
    case TFormErrorDialogStartup::Choice::None:
        break;
    }
}
