#include "Main.h"

void TFormMain::Settings1Click()
{
    Q_EMIT settingsRequested();
}

void TFormMain::CreateNewDatabase1Click()
{
    Q_EMIT createDatabaseRequested();
}

void TFormMain::EditItemTypes1Click()
{
}

void TFormMain::EditExpenditureItemTypes1Click()
{
}
