#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// File work of the content folders: walking a category folder, copying and
// moving files without ever overwriting one, and moving files and folders
// to the freedesktop trash. Nothing here processes UI events: long work
// reports its progress and asks whether to stop through ContentWork.

struct ContentProgress {
    QString FileName; // full path of the file being worked on
    qint64 Position = 0;
    qint64 Maximum = 0;
};

struct ContentWork {
    // Called for every file (a listing) or every block (a copy).
    std::function<void(const ContentProgress &)> Progress;
    // Asked between files and blocks; true ends the work early.
    std::function<bool()> StopRequested;

    void Report(const QString &FileName, qint64 Position, qint64 Maximum) const;
    bool Stop() const { return StopRequested && StopRequested(); }
};

// The files below Folder in listing order: in every folder first its
// subfolders (each walked the same way), then its own files, both sorted
// by name as people read numbers (IMG_9 before IMG_10). Hidden files are
// included; links to folders are not followed, so a loop cannot trap the
// walk. *Stopped is set when the work was asked to stop.
QStringList ContentFolderFiles(const QString &Folder, const ContentWork &Work = {}, bool *Stopped = nullptr);

// Names of the folders directly inside Folder, sorted like the files.
QStringList ContentSubfolderNames(const QString &Folder);

// The entries below Folder (walked like ContentFolderFiles) whose names are
// not valid UTF-8: they cannot be addressed as text, so the listing cannot
// show them. Each path has the invalid bytes shown as U+FFFD.
QStringList UnreadableEntryNames(const QString &Folder);

// FileName inside Folder when that is free, otherwise the first free one of
// "name (2).ext", "name (3).ext", ...
QString UniqueFileName(const QString &Folder, const QString &FileName);

enum class FileWorkResult { Done, Stopped, Failed };

// Copies Source into Folder under its own name, or under UniqueFileName's
// choice when that name is taken; an existing file is never overwritten,
// also when another program creates it meanwhile. The copy keeps the
// source's modification time. A stopped or failed copy leaves no partial
// file behind. *Destination receives the path written (or tried).
FileWorkResult CopyFileWithoutOverwriting(const QString &Source, const QString &Folder, const ContentWork &Work,
                                          QString *Destination, QString *Error);

// Moves Source into Folder under its own name or UniqueFileName's choice;
// never overwrites.
bool MoveFileWithoutOverwriting(const QString &Source, const QString &Folder, QString *Destination,
                                QString *Error);

// Moves a file or a folder with everything inside to the freedesktop trash.
// Never deletes permanently: when the trash cannot take the entry, it stays
// where it is and the result is false with the reason in *Error.
bool MoveToTrash(const QString &Path, QString *Error, QString *PathInTrash = nullptr);
