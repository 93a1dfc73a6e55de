#include "Application.h"
#include "StartUp.h"

int main(int argc, char *argv[])
{
    KalvoraApplication application(argc, argv);
    CreateProgramWindows();
    ShowMainWindow();
    const int exitCode = KalvoraApplication::exec();
    DestroyProgramWindows();
    return exitCode;
}
