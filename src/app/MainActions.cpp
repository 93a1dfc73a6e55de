#include "Main.h"

void TFormMain::Settings1Click()
{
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
