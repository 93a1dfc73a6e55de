/*
 * Runs WriteWholeFile on a new thread and reports its result through the thread's finished signal,
 * which is delivered on the context's thread.
 */
#include "BackgroundFileWrite.h"

#include "text/WholeFile.h"

#include <QThread>

#include <memory>

void WriteFileInBackground(QObject *context, const QString &fileName, QByteArray bytes,
                           std::function<void(const QString &error)> done)
{
    // Shared by the worker, which fills it, and the finished handler, which reads it after the
    // thread ends.
    auto error = std::make_shared<QString>();
    QThread *thread = QThread::create(
        [fileName, bytes = std::move(bytes), error] { *error = WriteWholeFile(fileName, bytes); });
    QObject::connect(thread, &QThread::finished, context, [error, done = std::move(done)] { done(*error); });
    // The thread object deletes itself once it has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
