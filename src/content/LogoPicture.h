#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture file made ready to be stored as the studio's logo.
//
// A small file (at most KeptFileBytes, its picture at most KeptLongestSide
// on its longest side) in the format its name promises is kept byte for
// byte. Any other picture that Qt or FreeImage can read - a large photo, a
// TIFF, an SVG drawing - is decoded at the size the printout uses (at most
// LogoLongestSide on its longest side, JPEG files scaled down while they
// are decoded) and stored as PNG when it has transparency, else as JPEG.
// So the database never holds a picture of hundreds of megabytes and the
// printout never decodes one.
struct LogoPicture {
    static constexpr qint64 KeptFileBytes = 1024 * 1024;
    static constexpr int KeptLongestSide = 2048;
    // The printout fits the logo into a box of 1.2 inches; more pixels than
    // this add nothing to it.
    static constexpr int LogoLongestSide = 770;

    enum class Problem {
        None,
        Missing,    // no such file, or it cannot be read
        NotAPicture, // not a picture that can be read, or a truncated one
        TooLarge,   // a picture too large to decode in memory
    };

    Problem problem = Problem::None;
    QByteArray Picture; // what to store
    QString MIMEType;   // what to store with it
    QImage Image;       // the picture, for showing it

    bool isValid() const { return problem == Problem::None; }
};

// Reads `fileName` as a logo. `extensionMimeType` is the MIME type the
// file's extension gives ("image/jpeg", "image/bitmap", "image/png",
// "image/gif" or empty); a file is kept unchanged only when its content is
// of that type.
LogoPicture ReadLogoPicture(const QString &fileName, const QString &extensionMimeType);

// The filter of the logo's open-file dialog: the pictures Qt reads, and
// those FreeImage reads when it is loaded, then every file.
QString LogoFileFilter();

// The message for the user when a logo file cannot be used; empty for
// Problem::None.
QString LogoProblemText(LogoPicture::Problem problem, const QString &fileName);
