#pragma once

#include <QString>

// File helpers shared by the content folders, the content page and the
// thumbnail cache.

// Replaces every character that a file name may not hold on any of the
// systems the studio's folders travel to (* < > " \ / : | ?) by "_".
QString MakeValidFileName(const QString &Name);

// Size of the file in bytes; -1 when there is no such file.
qint64 GetFileSize(const QString &Path);

// "512 Byte", "1.50 KB", "3.20 MB", ... with the locale's decimal separator.
QString FormatFileSize(qint64 Size);
