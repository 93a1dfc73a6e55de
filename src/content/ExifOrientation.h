#pragma once

#include <QImage>

// Turns a picture upright by its EXIF orientation value: 2 mirror
// left-right, 3 rotate 180°, 4 mirror top-bottom, 5 mirror left-right then
// rotate 270° clockwise, 6 rotate 90° clockwise, 7 mirror left-right then
// rotate 90° clockwise, 8 rotate 270° clockwise; other values leave it.
QImage ApplyExifOrientation(const QImage &Image, int Orientation);
