#pragma once

#include <QList>
#include <QString>

class ExifData;

// One row of the content information list: a heading (caption only) or a
// field with its value (caption indented by three blanks).
struct ContentInformationRow {
    QString Caption;
    QString Value;
    bool Heading = false;

    bool operator==(const ContentInformationRow &) const = default;
};

// The EXIF rows of a file in the order the content page lists them: empty
// for a file that is not a readable JPEG, the single heading "No Exif
// metadata found" for a JPEG without EXIF.
QList<ContentInformationRow> ContentInformationRows(const QString &FileName);
QList<ContentInformationRow> ContentInformationRows(const ExifData &Exif);
