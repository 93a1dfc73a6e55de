#include "Main.h"

#include "config/Settings.h"

void TFormMain::Settings1Click()
{
    if (FormSettings)
        FormSettings->exec();
}

void TFormMain::CreateNewDatabase1Click()
{
}

void TFormMain::EditItemTypes1Click()
{
}

void TFormMain::EditExpenditureItemTypes1Click()
{
}
