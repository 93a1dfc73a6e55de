#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file `fileName`: first under a temporary name
// beside it, renamed to `fileName` only when every byte was written and
// flushed. A failure (a full disk, a folder that cannot be written) leaves
// no half file and an existing file of that name as it was. Returns the
// reason of a failure for the user, or an empty text.
QString WriteWholeFile(const QString &fileName, const QByteArray &bytes);
