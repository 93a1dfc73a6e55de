#include "Main.h"

#include "config/Settings.h"
#include "db/CreateDatabase.h"

void TFormMain::Settings1Click()
{
    if (FormSettings)
        FormSettings->exec();
}

void TFormMain::CreateNewDatabase1Click()
{
    ShowCreateDatabaseDialog(this);
}

void TFormMain::EditItemTypes1Click()
{
}

void TFormMain::EditExpenditureItemTypes1Click()
{
}
