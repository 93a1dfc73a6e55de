#pragma once

#include <QApplication>

// The program's application object. An exception that no handler of the
// program catches ends up here: it is shown in an error message box titled
// "Kalvora" and the program goes on.
class KalvoraApplication : public QApplication {
    Q_OBJECT
public:
    KalvoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The general error report; public so that other entry points (timers,
    // start-up steps) can use the same report.
    static void ReportUncaughtError(const QString &message);
};
