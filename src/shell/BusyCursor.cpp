/*
 * Wraps the override cursor and event pumping so that each does nothing when the application
 * instance is missing or is not a QGuiApplication.
 */
#include "BusyCursor.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

namespace {

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void BusyCursor::ShowBusyCursor()
{
    if (hasGuiApplication())
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void BusyCursor::RestoreNormalCursor()
{
    if (hasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

void BusyCursor::KeepWindowsPainted()
{
    // Window events may only be processed on the GUI thread; any other thread returns here.
    if (!hasGuiApplication() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
