#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// Writes a whole file on a thread of its own, so that a slow or full disk
// never holds up the windows. The file appears under its name only when
// every byte was written (no half file, an existing file kept on failure).
// `done` runs afterwards on the thread of `context` with the reason of a
// failure for the user, or an empty text; when `context` is gone by then,
// nobody is told.
void WriteFileInBackground(QObject *context, const QString &fileName, QByteArray bytes,
                           std::function<void(const QString &error)> done);
