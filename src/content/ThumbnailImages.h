#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// Where a picture of SourceSize lands inside a Width x Height thumbnail:
// scaled to fit with its proportions, centred, never enlarged.
QRect FitRectangle(const QSize &SourceSize, int Width, int Height);

// A Width x Height 32-bit picture filled with Fill, with Source drawn into
// FitRectangle by Lanczos resampling.
QImage FitBitmapToSize(const QImage &Source, int Width, int Height, const QColor &Fill);

// Fills Bitmap with Background and draws Caption centred on it in a
// semi-transparent dark grey, in "Tahoma" 8 pt made smaller until it fits.
void RenderCaptionBitmap(QImage &Bitmap, const QString &Caption, const QColor &Background);
