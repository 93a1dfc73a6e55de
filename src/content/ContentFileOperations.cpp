/*
 * Lists content folders in natural name order, copies and moves files so that no existing file is
 * replaced, and moves entries to the desktop trash after making sure the home trash folders exist.
 * Listings go through EntryNames, which sorts with CompareNaturally, and Walk, which recurses into
 * real subfolders before a folder's own files. Copy and move both take names from FreeName and
 * retry with the next number when an open or a rename loses a name to another program. Stop is
 * asked before each folder of a walk and before each copied block.
 */
#include "content/ContentFileOperations.h"

#include "content/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr qint64 CopyBlockSize = 1024 * 1024;

// Compares names as people read them: runs of digits by their value
// (IMG_9 before IMG_10), everything else without regard to case; names
// equal that way keep a fixed order by their exact text.
int CompareNaturally(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Two indexes are kept because a digit run may have a different length in each name,
            // as in "a007" against "a7".
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView digitsA = a.sliced(startA, i - startA);
            QStringView digitsB = b.sliced(startB, j - startB);
            // Leading zeros are dropped so that values compare by length and then digit by digit:
            // "007" and "7" both become "7", while "000" keeps one zero.
            while (digitsA.size() > 1 && digitsA.front() == u'0')
                digitsA = digitsA.sliced(1);
            while (digitsB.size() > 1 && digitsB.front() == u'0')
                digitsB = digitsB.sliced(1);
            // Without leading zeros a longer run is the larger number: "9" against "10" gives -1,
            // so IMG_9 sorts before IMG_10.
            if (digitsA.size() != digitsB.size())
                return digitsA.size() < digitsB.size() ? -1 : 1;
            if (const int order = digitsA.compare(digitsB))
                return order;
            continue;
        }
        const int order = a.sliced(i, 1).compare(b.sliced(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order;
        ++i;
        ++j;
    }
    // When one name runs out first, the shorter one sorts first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal in the natural order, such as "IMG_007" and "img_7", fall back to the exact text
    // so the sorted order does not depend on the input order.
    return a.compare(b);
}

void SortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return CompareNaturally(a, b) < 0; });
}

QStringList EntryNames(const QString &Folder, QDir::Filters Filters)
{
    // Hidden and system entries are always added and "." and ".." always left out, whatever
    // Filters the caller passes.
    QStringList names = QDir(Folder).entryList(Filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    SortNames(names);
    return names;
}

QStringList SubfolderNames(const QString &Folder)
{
    QStringList names;
    const QDir folder(Folder);
    for (const QString &name : EntryNames(Folder, QDir::Dirs)) {
        // Links to folders are left out so that a link pointing back up cannot make the walk loop.
        if (!QFileInfo(folder.filePath(name)).isSymLink())
            names.append(name);
    }
    return names;
}

bool Walk(const QString &Folder, const ContentWork &Work, QStringList &Files)
{
    // A stop at any depth makes every level return false at once; the files gathered so far stay
    // in Files.
    if (Work.Stop())
        return false;
    const QDir folder(Folder);
    for (const QString &name : SubfolderNames(Folder)) {
        if (!Walk(folder.filePath(name), Work, Files))
            return false;
    }
    for (const QString &name : EntryNames(Folder, QDir::Files))
        Files.append(folder.filePath(name));
    return true;
}

QString NumberedName(const QString &FileName, int Number)
{
    const QFileInfo info(FileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    // ".profile" has no base name: the number goes after the whole name.
    if (base.isEmpty() || suffix.isEmpty())
        return FileName + QStringLiteral(" (%1)").arg(Number);
    return base + QStringLiteral(" (%1).").arg(Number) + suffix;
}

// The next candidate name at or after Number that does not exist yet.
QString FreeName(const QDir &Folder, const QString &FileName, int &Number)
{
    // Number 1 stands for the plain name; Number is left at the returned candidate so a caller
    // that loses that name can go on after it.
    for (;; ++Number) {
        const QString candidate = Number == 1 ? FileName : NumberedName(FileName, Number);
        if (!QFileInfo::exists(Folder.filePath(candidate)))
            return Folder.filePath(candidate);
    }
}

bool CopyBlocks(QFile &From, QFile &To, const ContentWork &Work, const QString &Source, QString *Error,
                bool *Stopped)
{
    const qint64 total = From.size();
    qint64 done = 0;
    QByteArray block;
    for (;;) {
        if (Work.Stop()) {
            *Stopped = true;
            return false;
        }
        block = From.read(CopyBlockSize);
        // An empty read ends the loop: with a device error it is a failure, otherwise the end of
        // the file.
        if (block.isEmpty()) {
            if (From.error() != QFileDevice::NoError) {
                *Error = From.errorString();
                return false;
            }
            return true;
        }
        // A short write, such as on a full disk, counts as failure.
        if (To.write(block) != block.size()) {
            *Error = To.errorString();
            return false;
        }
        done += block.size();
        Work.Report(Source, done, total);
    }
}

// Qt 6.4 moves an entry into the current folder when the home trash cannot
// be made; the home trash is therefore made (or found unusable) first.
bool HomeTrashUsable(QString *Error)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The trash is the Trash folder inside the generic data location, with files and info inside
    // it; each is made when missing, and one that exists but is not a folder makes the trash
    // unusable.
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder)) {
        *Error = QStringLiteral("There is no folder for the trash.");
        return false;
    }
    const QString trash = dataFolder + QStringLiteral("/Trash");
    for (const QString &folder : QStringList{trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        const QFileInfo info(folder);
        if (info.exists() ? !info.isDir() : !QDir().mkpath(folder)) {
            *Error = QStringLiteral("The trash folder cannot be used: ") + folder;
            return false;
        }
    }
    QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

void ContentWork::Report(const QString &FileName, qint64 Position, qint64 Maximum) const
{
    if (Progress)
        Progress(ContentProgress{FileName, Position, Maximum});
}

QStringList ContentFolderFiles(const QString &Folder, const ContentWork &Work, bool *Stopped)
{
    QStringList files;
    const bool complete = Walk(Folder, Work, files);
    if (Stopped)
        *Stopped = !complete;
    return files;
}

QStringList ContentSubfolderNames(const QString &Folder)
{
    // Unlike the walk, this listing keeps links to folders.
    return EntryNames(Folder, QDir::Dirs);
}

QStringList UnreadableEntryNames(const QString &Folder)
{
    QStringList unreadable;
    const QByteArray folder = QFile::encodeName(Folder);
    DIR *entries = opendir(folder.constData());
    if (!entries)
        return unreadable;
    QList<QByteArray> subfolders;
    while (const dirent *entry = readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        // A name whose bytes do not come back unchanged after decoding and encoding cannot be
        // addressed as a QString; it is recorded and not walked into.
        if (QFile::encodeName(QFile::decodeName(name)) != name) {
            unreadable.append(QString::fromUtf8(path));
            continue;
        }
        struct stat status;
        // lstat does not follow links, so a link to a folder is not walked into.
        if (lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            subfolders.append(path);
    }
    closedir(entries);
    // The subfolders are walked after closedir, so at most one directory handle is open at a time.
    for (const QByteArray &subfolder : subfolders)
        unreadable += UnreadableEntryNames(QFile::decodeName(subfolder));
    return unreadable;
}

QString UniqueFileName(const QString &Folder, const QString &FileName)
{
    int number = 1;
    return FreeName(QDir(Folder), FileName, number);
}

FileWorkResult CopyFileWithoutOverwriting(const QString &Source, const QString &Folder, const ContentWork &Work,
                                          QString *Destination, QString *Error)
{
    // Cleared first so that Error is empty after Done and Stopped.
    Error->clear();
    const QString fileName = QFileInfo(Source).fileName();
    const QDir folder(Folder);
    *Destination = folder.filePath(fileName);
    QFile from;
    if (!OpenRegularFile(Source, from)) {
        // errno is saved before the QFileInfo calls below, which may change it.
        const int reason = errno;
        const QFileInfo source(Source);
        if (source.isDir())
            *Error = QStringLiteral("It is a folder.");
        else if (source.exists() && !IsRegularFile(Source))
            *Error = QStringLiteral("It is not a file but a pipe, a device or a socket.");
        else
            *Error = qt_error_string(reason);
        return FileWorkResult::Failed;
    }
    QFile to;
    // NewOnly refuses a name that exists, also one taken a moment ago.
    for (int number = 1;; ++number) {
        *Destination = FreeName(folder, fileName, number);
        to.setFileName(*Destination);
        if (to.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        // A failed open while the name is still free is a real error, such as a missing
        // permission; when the name is taken, the loop goes on with the next number.
        if (!QFileInfo::exists(*Destination)) {
            *Error = to.errorString();
            return FileWorkResult::Failed;
        }
    }
    bool stopped = false;
    if (!CopyBlocks(from, to, Work, Source, Error, &stopped)) {
        // The partial copy is removed both on stop and on failure.
        to.remove();
        return stopped ? FileWorkResult::Stopped : FileWorkResult::Failed;
    }
    to.setFileTime(QFileInfo(Source).lastModified(), QFileDevice::FileModificationTime);
    to.close();
    return FileWorkResult::Done;
}

bool MoveFileWithoutOverwriting(const QString &Source, const QString &Folder, QString *Destination,
                                QString *Error)
{
    const QString fileName = QFileInfo(Source).fileName();
    const QDir folder(Folder);
    QFile file(Source);
    for (int number = 1;; ++number) {
        *Destination = FreeName(folder, fileName, number);
        // rename() refuses an existing target; it may have appeared meanwhile.
        if (file.rename(*Destination))
            return true;
        // A retry helps only when the target name is now taken and the source still exists;
        // anything else is a real rename error.
        if (!QFileInfo::exists(*Destination) || !QFileInfo::exists(Source)) {
            *Error = file.errorString();
            return false;
        }
    }
}

bool MoveToTrash(const QString &Path, QString *Error, QString *PathInTrash)
{
    const QFileInfo info(Path);
    // exists() follows links, so a link whose target is gone is caught by isSymLink and can still
    // be trashed.
    if (!info.exists() && !info.isSymLink()) {
        *Error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!HomeTrashUsable(Error))
        return false;
    QFile entry(Path);
    if (!entry.moveToTrash()) {
        *Error = entry.errorString().isEmpty() ? QStringLiteral("The trash did not take it.") : entry.errorString();
        return false;
    }
    // After a successful moveToTrash, the QFile's file name is the entry's path inside the trash.
    if (PathInTrash)
        *PathInTrash = entry.fileName();
    return true;
}
