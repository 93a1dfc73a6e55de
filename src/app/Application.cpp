#include "Application.h"

#include "shell/MessageBox.h"

#include <QIcon>

#include <exception>

using namespace Qt::Literals::StringLiterals;

// The program's own icon, drawn at every size of the desktop's icon theme;
// every window and dialog shows it. (The resource of a static library is
// initialised by name, outside any namespace.)
static QIcon ApplicationIcon()
{
    Q_INIT_RESOURCE(ApplicationIcon);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(u":/kalvora/%1.png"_s.arg(size), QSize(size, size));
    return icon;
}

KalvoraApplication::KalvoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kalvora"));
    setOrganizationName(QStringLiteral("Brenmoor"));
    // The launcher's name: desktops match the windows to it (and to its
    // StartupWMClass, the application name).
    setDesktopFileName(QStringLiteral("com.brenmoor.Kalvora"));
    setWindowIcon(ApplicationIcon());
}

bool KalvoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ReportUncaughtError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportUncaughtError(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void KalvoraApplication::ReportUncaughtError(const QString &message)
{
    ::ReportUncaughtError(nullptr, message);
}
