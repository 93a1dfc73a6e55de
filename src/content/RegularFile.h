#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Content folders hold whatever the user or another program put there: a
// named pipe called "photo.jpg", a device node or a socket is listed like
// any file. Opening a pipe for reading waits until something writes to it,
// so every reader of content files opens them through these, which open
// regular files only and never wait.

// Whether Path names a regular file (a symbolic link counts as what it
// points to).
bool IsRegularFile(const QString &Path);

// Opens Path read-only into File when it is a regular file. The open itself
// cannot block, and the opened file is checked once more, since the entry
// may have been replaced between the check and the open. False, with File
// left closed, for anything else.
bool OpenRegularFile(const QString &Path, QFile &File);

// The first MaximumBytes bytes of the regular file Path; empty when it is
// not one or cannot be read.
QByteArray ReadRegularFile(const QString &Path, qint64 MaximumBytes);
