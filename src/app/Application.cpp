#include "Application.h"

#include "shell/MessageBox.h"

#include <exception>

KalvoraApplication::KalvoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kalvora"));
    setOrganizationName(QStringLiteral("Brenmoor"));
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
