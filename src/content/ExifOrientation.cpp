/*
 * Maps EXIF orientation values onto Qt mirroring and rotation. mirrored(true, false) flips
 * left-right. A positive QTransform angle turns the picture clockwise on screen because y points
 * down.
 */
#include "content/ExifOrientation.h"

#include <QTransform>

namespace {

QImage RotatedClockwise(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

QImage ApplyExifOrientation(const QImage &Image, int Orientation)
{
    if (Image.isNull())
        return Image;
    switch (Orientation) {
    case 2: return Image.mirrored(true, false);
    case 3: return RotatedClockwise(Image, 180);
    case 4: return Image.mirrored(false, true);
    case 5: return RotatedClockwise(Image.mirrored(true, false), 270);
    case 6: return RotatedClockwise(Image, 90);
    case 7: return RotatedClockwise(Image.mirrored(true, false), 90);
    case 8: return RotatedClockwise(Image, 270);
    default: return Image;
    }
}
