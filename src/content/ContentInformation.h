#pragma once

#include <QList>
#include <QString>

class ExifData;
class QIODevice;

// One row of the content information list: a heading (caption only) or a
// field with its value (caption indented by three blanks).
struct ContentInformationRow {
    QString Caption;
    QString Value;
    bool Heading = false;

    bool operator==(const ContentInformationRow &) const = default;
};

// The EXIF rows of a file in the order the content page lists them: empty
// for a file that is not a readable JPEG (also one whose header segments
// are cut off or whose EXIF segment is damaged), the single heading "No
// Exif metadata found" for a whole JPEG without EXIF.
QList<ContentInformationRow> ContentInformationRows(const QString &FileName);
QList<ContentInformationRow> ContentInformationRows(const ExifData &Exif);

// The segments of a JPEG before its picture data are whole: each one ends
// inside the file, and an "Exif" segment starts with a TIFF header.
bool JpegHeaderSegmentsIntact(QIODevice &Device);
bool JpegHeaderSegmentsIntact(const QString &FileName);
