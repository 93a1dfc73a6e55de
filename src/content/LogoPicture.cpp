/*
 * Turns a picture file chosen by the user into the bytes and MIME type stored as a logo, plus an
 * image for showing it. ReadLogoPicture detects the format from the content and rejects a
 * truncated JPEG, GIF or BMP. It keeps the file unchanged only when the content matches the
 * extension's type and the file is small in bytes and pixels. Otherwise convertedLogo decodes it
 * through LoadThumbnailPicture within a memory budget, shrinks it with ResampleLanczos3 and
 * encodes it again as PNG or JPEG. Failures come back as a LogoPicture with its problem set, which
 * LogoProblemText turns into a message.
 */
#include "content/LogoPicture.h"

#include "content/FreeImageLoader.h"
#include "content/LanczosResampler.h"
#include "content/ThumbnailDecoding.h"
#include "content/ThumbnailImages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// An unknown type gives an empty name, which never matches a detected format, so such a file is
// always converted.
QByteArray readerFormatOf(const QString &mimeType)
{
    if (mimeType == u"image/jpeg")
        return "jpeg";
    if (mimeType == u"image/bitmap")
        return "bmp";
    if (mimeType == u"image/png")
        return "png";
    if (mimeType == u"image/gif")
        return "gif";
    return {};
}

// A JPEG file ends with its end-of-image marker after its last scan. The
// marker cannot occur inside a scan's data, where every 0xFF byte is
// followed by 0x00 or a restart marker.
bool jpegComplete(QByteArrayView bytes)
{
    // lastIndexOf gives -1 when a marker is absent. A file with neither marker therefore fails (-1
    // > -1), while one with an end marker but no scan marker passes.
    return bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) > bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
}

// A GIF file ends with its trailer byte.
bool gifComplete(QByteArrayView bytes)
{
    return !bytes.isEmpty() && bytes.back() == 0x3B;
}

// An uncompressed bitmap holds all its rows after its header.
bool bmpComplete(QByteArrayView bytes)
{
    // 34 bytes reach the end of the compression field at offset 30, the last field read. The data
    // offset is read at 10, width at 18, height at 22 (negative for top-down rows, hence qAbs) and
    // bits per pixel at 28.
    if (bytes.size() < 34)
        return false;
    const auto at = [&](qsizetype offset) { return reinterpret_cast<const uchar *>(bytes.data()) + offset; };
    const quint32 compression = qFromLittleEndian<quint32>(at(30));
    // Compressed rows are of no fixed length; their decoder checks them.
    if (compression != 0 && compression != 3)
        return true;
    const qint64 dataOffset = qFromLittleEndian<quint32>(at(10));
    const qint64 width = qFromLittleEndian<qint32>(at(18));
    const qint64 height = qAbs(qFromLittleEndian<qint32>(at(22)));
    const qint64 bitsPerPixel = qFromLittleEndian<quint16>(at(28));
    // Rows are padded to whole 4-byte words. Example: width 3 at 24 bits gives (72 + 31) / 32 * 4
    // = 12 bytes. The 64-bit arithmetic keeps large header values from overflowing.
    const qint64 rowBytes = (bitsPerPixel * width + 31) / 32 * 4;
    return dataOffset + rowBytes * height <= bytes.size();
}

// Some decoders show a cut-off file as a picture with a grey or black
// rest; such a file is not taken.
bool looksComplete(const QString &fileName, const QByteArray &format)
{
    // Only these three formats are checked; any other format counts as complete.
    if (format != "jpeg" && format != "gif" && format != "bmp")
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapping avoids copying a large file. An empty file, or one that cannot be mapped, is read
    // into memory instead.
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read;
    if (!mapped)
        read = file.readAll();
    const QByteArrayView bytes =
        mapped ? QByteArrayView(reinterpret_cast<const char *>(mapped), size) : QByteArrayView(read);
    if (format == "jpeg")
        return jpegComplete(bytes);
    if (format == "gif")
        return gifComplete(bytes);
    return bmpComplete(bytes);
}

// Decodes the bytes that are stored, so the shown image is exactly what the logo holds.
QImage decodeBytes(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    // An encoding failure gives empty bytes, which convertedLogo reports as NotAPicture.
    return writer.write(image) ? bytes : QByteArray();
}

// An image without an alpha channel answers at once. Otherwise it is converted to unpremultiplied
// ARGB32, and one pixel with alpha below 255 is enough for the logo to be kept as PNG.
bool hasTransparentPixel(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; }))
            return true;
    }
    return false;
}

LogoPicture failed(LogoPicture::Problem problem)
{
    LogoPicture logo;
    logo.problem = problem;
    return logo;
}

// The picture made to the size the printout uses and stored as PNG or JPEG.
LogoPicture convertedLogo(const QString &fileName)
{
    constexpr int side = LogoPicture::LogoLongestSide;
    DecodeMemoryBudget budget;
    // The longest side is passed to the loader as both limits. An empty OriginalSize in the result
    // means the content was not recognised as a picture at all.
    const ThumbnailPicture decoded = LoadThumbnailPicture(fileName, side, side, budget);
    // A picture whose size is known but which was not decoded did not fit
    // the memory the decoders may take.
    if (decoded.Picture.isNull())
        return failed(decoded.OriginalSize.isEmpty() ? LogoPicture::Problem::NotAPicture
                                                     : LogoPicture::Problem::TooLarge);
    QImage image = decoded.Picture;
    // Only a picture larger than the box is resampled; a smaller one is never enlarged.
    if (image.width() > side || image.height() > side) {
        const QSize fitted = FitRectangle(image.size(), side, side).size();
        image = ResampleLanczos3(image, fitted.width(), fitted.height());
    }
    LogoPicture logo;
    if (hasTransparentPixel(image)) {
        logo.Picture = encode(image, "png");
        logo.MIMEType = u"image/png"_s;
    } else {
        // Opaque pixels are stored as RGB32 before encoding, and Image keeps this form, matching
        // the JPEG.
        image = image.convertToFormat(QImage::Format_RGB32);
        logo.Picture = encode(image, "jpeg");
        logo.MIMEType = u"image/jpeg"_s;
    }
    if (logo.Picture.isEmpty())
        return failed(LogoPicture::Problem::NotAPicture);
    logo.Image = image;
    return logo;
}

} // namespace

LogoPicture ReadLogoPicture(const QString &fileName, const QString &extensionMimeType)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        return failed(LogoPicture::Problem::Missing);
    QImageReader reader(fileName);
    // The format is taken from the content, not the name, so a file whose extension does not match
    // its content is caught below.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    // The truncation check runs only when Qt recognised the format. Content it does not recognise
    // is left to convertedLogo.
    if (!format.isEmpty() && !looksComplete(fileName, format))
        return failed(LogoPicture::Problem::NotAPicture);

    // QImageReader::size reads the dimensions from the header without decoding the pixels. An
    // invalid size prevents keeping the file.
    const QSize size = format.isEmpty() ? QSize() : reader.size();
    // Example: a 500 KB PNG of 1000×800 pixels with a PNG extension is kept. The same file with a
    // JPEG extension, or one of 3000 pixels across, is converted.
    const bool keep = !format.isEmpty() && format == readerFormatOf(extensionMimeType)
                      && info.size() <= LogoPicture::KeptFileBytes && size.isValid()
                      && std::max(size.width(), size.height()) <= LogoPicture::KeptLongestSide;
    if (!keep)
        return convertedLogo(fileName);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(LogoPicture::Problem::Missing);
    LogoPicture logo;
    logo.Picture = file.readAll();
    logo.MIMEType = extensionMimeType;
    // A kept file that then fails to decode is rejected, not converted.
    logo.Image = decodeBytes(logo.Picture, format);
    if (logo.Image.isNull())
        return failed(LogoPicture::Problem::NotAPicture);
    return logo;
}

QString LogoFileFilter()
{
    // Starts with five fixed patterns. Each Qt-supported format, and the FreeImage extensions when
    // FreeImage is available, is then added once, in order.
    QStringList patterns{u"*.jpg"_s, u"*.bmp"_s, u"*.gif"_s, u"*.png"_s, u"*.jpeg"_s};
    QStringList extensions;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        extensions.append(QString::fromLatin1(format).toLower());
    if (FreeImageAvailable()) {
        extensions += {u"tif"_s, u"tiff"_s, u"tga"_s, u"psd"_s, u"webp"_s, u"jp2"_s, u"j2k"_s, u"pcx"_s,
                       u"exr"_s, u"hdr"_s, u"dds"_s};
    }
    for (const QString &extension : std::as_const(extensions)) {
        const QString pattern = u"*."_s + extension;
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    // The ";;" separates the two filters of the dialog, following QFileDialog's filter syntax.
    return u"All picture files ("_s + patterns.join(u' ') + u");;All files (*)"_s;
}

QString LogoProblemText(LogoPicture::Problem problem, const QString &fileName)
{
    // Only the file's name, in quotes, appears in the message, not its folder.
    const QString name = u"\""_s + QFileInfo(fileName).fileName() + u"\""_s;
    switch (problem) {
    case LogoPicture::Problem::None:
        return {};
    case LogoPicture::Problem::Missing:
        return u"The file "_s + name + u" cannot be read. The logo was not changed."_s;
    case LogoPicture::Problem::NotAPicture:
        return u"The file "_s + name +
               u" is not a picture that can be read, or it is damaged or incomplete. The logo was not changed."_s;
    case LogoPicture::Problem::TooLarge:
        return u"The picture "_s + name +
               u" is too large to be read. Please choose a smaller picture. The logo was not changed."_s;
    }
    return {};
}
