#pragma once

#include "content/ID3v2Tag.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

// The per-folder thumbnail cache file "Thumbs Quillanex.db": an ID3v2 tag
// whose frame 0 "CATA" is the catalogue (6 lines per thumbnail: path, file
// size, picture width and height, thumbnail width and height), frame 1
// "INFO" holds "Version=" and "Values=", and frame 2 + i holds thumbnail i
// as a JPEG file, usually zlib-compressed.
//
// Reading is bounded by what a real cache holds: the catalogue has at most
// Values lines per thumbnail frame, each frame inflates to at most a
// thumbnail's size, and all of them together to at most 16 times the file's
// size (4 MiB more for small files), so a crafted file cannot exhaust memory.
class TThumbDatabase {
public:
    TThumbDatabase();
    TThumbDatabase(const TThumbDatabase &) = delete;
    TThumbDatabase &operator=(const TThumbDatabase &) = delete;

    // True also when the file was unusable: it is then deleted and the cache
    // is left empty.
    bool Load(const QString &FileName);
    // Like Load without touching the disk: false when the data would have
    // been discarded.
    bool LoadFromData(const QByteArray &Data);
    // FileName must be an absolute path.
    bool Save(const QString &FileName);

    // Frame index of the entry for the file (matched by file name ignoring
    // case and current file size), or -1. Callers hold the lock.
    qint64 GetThumbIndex(const QString &FullFileNameWithPath, const QString &FrameID);
    bool GetThumb(const QString &FileName, QByteArray *Stream, qint64 &Width, qint64 &Height,
                  qint64 &ThumbWidth, qint64 &ThumbHeight, const QString &FrameID);
    // Hands out the frame's own data; valid until the cache changes.
    bool GetThumbByReference(const QString &FileName, const QByteArray *&Stream, qint64 &Width,
                             qint64 &Height, qint64 &ThumbWidth, qint64 &ThumbHeight,
                             const QString &FrameID);
    bool GetThumbInfo(const QString &FileName, qint64 &Width, qint64 &Height, qint64 &ThumbWidth,
                      qint64 &ThumbHeight, const QString &FrameID);

    bool AddThumb(const QString &FullFileName, const QByteArray &Image, qint64 Width, qint64 Height,
                  qint64 ThumbWidth, qint64 ThumbHeight, const QString &FrameID, bool Compress,
                  bool ForceUpdate);
    bool SetThumb(const QString &FullFileName, const QByteArray &Image, qint64 Width, qint64 Height,
                  qint64 ThumbWidth, qint64 ThumbHeight, bool Force, const QString &FrameID);
    QString GetThumbIndexFileName(int Index) const;
    bool DeleteThumb(int Index);
    // Drops the entries whose file is no longer in the cache file's folder;
    // true when any entry went.
    bool RemoveInvalidThumbnailDatabaseItems();

    QString DatabaseFileName() const { return fDatabaseFileName; }
    const TID3v2Tag &Tag() const { return fTag; }
    QStringList Entries() const { return fEntries; }
    QStringList Info() const;
    qint64 ThumbCount() const { return fThumbCount; }
    bool Changed() const { return fChanged; }

private:
    // DataSize: the size of the file or data read, which bounds what its
    // frames may inflate to.
    bool AdoptLoadedTag(qsizetype DataSize);
    void ResetToEmptyTag();
    void ReadInfoFrame();
    qint64 ValueLine(qint64 Line) const;
    void ReadNumbers(qint64 Index, qint64 &Width, qint64 &Height, qint64 &ThumbWidth,
                     qint64 &ThumbHeight) const;
    bool PrepareFrameForReading(qint64 Index);
    void WriteEntryLines(qint64 FirstLine, const QString &FullFileName, qint64 Width, qint64 Height,
                         qint64 ThumbWidth, qint64 ThumbHeight);
    void NormaliseLayout();
    void RecountThumbs();

    mutable QRecursiveMutex CriticalSection;
    QString fDatabaseFileName;
    TID3v2Tag fTag;
    QStringList fEntries;
    qint64 fThumbCount = 0;
    bool fChanged = false;
    QStringList FInfo;
    qint32 Version = 2;
    qint32 Values = 6;
    // What the loaded frames may still inflate to, in bytes.
    qsizetype fInflateBudget = 0;
};
