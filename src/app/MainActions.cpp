/*
 * Turns the main window's menu clicks and the dialogs' outcomes into signals. The window itself
 * opens no dialog and refills no page; the objects connected to these signals do that work.
 */
#include "Main.h"

void TFormMain::Settings1Click()
{
    Q_EMIT settingsRequested();
}

void TFormMain::CreateNewDatabase1Click()
{
    Q_EMIT createDatabaseRequested();
}

void TFormMain::BackUpDatabase1Click()
{
    Q_EMIT backUpDatabaseRequested();
}

void TFormMain::RestoreDatabase1Click()
{
    Q_EMIT restoreDatabaseRequested();
}

void TFormMain::EditItemTypes1Click()
{
    Q_EMIT editItemTypesRequested();
}

void TFormMain::EditExpenditureItemTypes1Click()
{
    Q_EMIT editExpenditureItemTypesRequested();
}

void TFormMain::ReloadItemTypes()
{
    Q_EMIT itemTypesChanged();
}

void TFormMain::ReloadExpenditureItemTypes()
{
    Q_EMIT expenditureItemTypesChanged();
}

void TFormMain::CopySettingsLists()
{
    Q_EMIT settingsListsChanged();
}

// The thumbnails are asked for before the lists are copied. A cancel skips the thumbnails and only
// copies the lists.
void TFormMain::SettingsConfirmed()
{
    Q_EMIT contentThumbnailsRebuildRequested();
    CopySettingsLists();
}

void TFormMain::SettingsCancelled()
{
    CopySettingsLists();
}
