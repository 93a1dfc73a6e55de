#include "Application.h"
#include "StartUp.h"

int main(int argc, char *argv[])
{
    KalvoraApplication application(argc, argv);
    ProgramWindows windows;
    windows.showMainWindow();
    return KalvoraApplication::exec();
}
