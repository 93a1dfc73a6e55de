#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

// EXIF of JPEG files: the TIFF directories of the APP1 "Exif" segment with
// every tag's raw value, each directory's load problems and the embedded
// thumbnail. Nothing is clamped or interpreted here.

enum class ExifDirectoryKind { Main, Exif, Interoperability, Gps, Thumbnail };

struct ExifTag {
    quint16 ID = 0;
    quint16 Type = 0;
    quint32 Count = 0;
    QByteArray Raw; // the value bytes in the file's byte order
};

struct ExifRational {
    quint32 Numerator = 0;
    quint32 Denominator = 0;
};

struct ExifSignedRational {
    qint32 Numerator = 0;
    qint32 Denominator = 0;
};

class ExifDirectory {
public:
    bool BigEndian = false;
    QMap<quint16, ExifTag> Tags;

    bool BadIFDOffset = false;
    bool BadTagCount = false;
    bool BadTagHeaders = false;
    bool BadImageOffset = false; // thumbnail directory only

    bool LoadedCleanly() const { return !BadIFDOffset && !BadTagCount && !BadTagHeaders && !BadImageOffset; }
    bool IsEmpty() const { return Tags.isEmpty(); }
    bool Has(quint16 ID) const { return Tags.contains(ID); }
    const ExifTag *Find(quint16 ID) const;

    // Integer types (BYTE, SHORT, LONG and their signed forms, UNDEFINED as
    // bytes); nothing for other types or a missing index.
    std::optional<quint32> Unsigned(quint16 ID, quint32 Index = 0) const;
    std::optional<qint32> Signed(quint16 ID, quint32 Index = 0) const;
    std::optional<ExifRational> Rational(quint16 ID, quint32 Index = 0) const;
    std::optional<ExifSignedRational> SignedRational(quint16 ID, quint32 Index = 0) const;
    // ASCII, BYTE or UNDEFINED bytes up to the first NUL.
    std::optional<QString> Text(quint16 ID) const;
    QByteArray Bytes(quint16 ID) const;
    quint16 Read16(const char *p) const;
    quint32 Read32(const char *p) const;
};

class ExifData {
public:
    enum class LoadResult { NotJpeg, NoExif, Loaded };

    LoadResult LoadFromJpegFile(const QString &FileName);
    LoadResult LoadFromJpeg(QIODevice &Device);
    LoadResult LoadFromJpegData(const QByteArray &Data);
    // The TIFF block that follows "Exif\0\0"; false when it has no TIFF header.
    bool LoadFromTiff(const QByteArray &Tiff);

    bool BigEndian = false;
    const ExifDirectory &Directory(ExifDirectoryKind Kind) const { return fDirectories[int(Kind)]; }
    // The JPEG image of the thumbnail directory; empty when it has none.
    QByteArray ThumbnailData;

private:
    void Clear();
    void LoadDirectory(ExifDirectoryKind Kind, qint64 Offset, QList<qint64> &Visited, quint32 *NextOffset);
    void LoadSubDirectory(ExifDirectoryKind Parent, quint16 PointerTag, ExifDirectoryKind Kind,
                          QList<qint64> &Visited);
    void LoadThumbnailImage();

    QByteArray fTiff;
    // The bytes that the values outside their entries took so far: at most
    // the block's size, as in a real file, where values do not overlap. A
    // crafted directory of thousands of tags each pointing at the whole
    // block would otherwise copy it thousands of times.
    qint64 fValueBytes = 0;
    std::array<ExifDirectory, 5> fDirectories;
};
