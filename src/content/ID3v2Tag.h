#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An ID3v2 tag used as a generic container of frames (the thumbnail cache
// file is one). Reads versions 2, 3 and 4; writes version 3, or version 4
// when the tag was read as version 4.

using TFrameID = QByteArray; // 4 characters A-Z, 0-9 (3 in version-2 tags)

class TID3v2Frame {
public:
    TFrameID ID;
    QByteArray Data;

    bool TagAlterPreservation = false;
    bool FileAlterPreservation = false;
    bool ReadOnly = false;

    bool Compressed = false;
    // Compressed in the file or when added; kept after an in-memory
    // decompression so that writing compresses the frame again.
    bool StoredCompressed = false;
    bool Encrypted = false;
    bool Grouped = false;
    bool Unsynchronised = false;
    bool HasDataLengthIndicator = false;
    quint32 DataLengthIndicatorValue = 0;
    quint8 EncryptionMethod = 0;
    quint8 GroupIdentifier = 0;

    // zlib stream at the best level; marks the frame compressed and keeps
    // the uncompressed length as the data length value.
    bool Compress();
    // Inflates the data, stopping with a failure as soon as it would exceed
    // MaxSize bytes; on failure the data and the marks stay as they were.
    bool Decompress(qsizetype MaxSize = MaxInflatedSize);
    // No thumbnail comes near this; it keeps a crafted stream from
    // exhausting memory.
    static constexpr qsizetype MaxInflatedSize = 256 * 1024 * 1024;
    // Drops every 00 byte that follows an FF byte and clears the mark.
    void RemoveUnsynchronisation();
};

class TID3v2Tag {
public:
    int MajorVersion = 3;
    int MinorVersion = 0;
    quint8 Flags = 0;
    int PaddingToWrite = 0;
    QList<TID3v2Frame> Frames;

    static bool IsValidFrameID(const QByteArray &ID);

    // Both leave the tag empty (version 3, no frames) when the data is not
    // a readable tag.
    bool LoadFromFile(const QString &FileName);
    bool LoadFromData(const QByteArray &Data);

    // The tag as written: header, frames with data, padding. Empty when a
    // size does not fit the format.
    QByteArray ToData() const;

    int AddFrame(const TFrameID &ID);
    void DeleteFrame(int Index);
    int FrameIndex(const TFrameID &ID) const;
    void Clear();
};
