#include "content/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsRegularFile(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    struct stat status {};
    return ::stat(QFile::encodeName(Path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool OpenRegularFile(const QString &Path, QFile &File)
{
    // The check before the open keeps device nodes from being opened at all;
    // O_NONBLOCK keeps a pipe put in the file's place from blocking the open.
    if (!IsRegularFile(Path))
        return false;
    int handle = -1;
    do {
        handle = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return false;
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)
        || !File.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    return true;
}

QByteArray ReadRegularFile(const QString &Path, qint64 MaximumBytes)
{
    QFile file;
    if (!OpenRegularFile(Path, file))
        return {};
    return file.read(MaximumBytes);
}
