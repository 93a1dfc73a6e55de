/*
 * Fits pictures into fixed-size thumbnails and paints caption tiles. FitRectangle works out where
 * a source of a given size lands inside a Width x Height box. FitBitmapToSize fills a new canvas
 * and draws the source into that rectangle, resampling it only when its size differs.
 * RenderCaptionBitmap repaints an existing bitmap in place as a plain tile with centred text.
 */
#include "content/ThumbnailImages.h"

#include "content/LanczosResampler.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QRect FitRectangle(const QSize &SourceSize, int Width, int Height)
{
    if (SourceSize.isEmpty() || Width <= 0 || Height <= 0)
        return {};
    const double sourceWidth = SourceSize.width();
    const double sourceHeight = SourceSize.height();
    double scale = std::min(Width / sourceWidth, Height / sourceHeight);
    // A source smaller than the box in both directions keeps scale 1, so it is centred unenlarged:
    // 100x50 in 160x120 gives left 30, top 35, size 100x50. A source larger in even one direction
    // is shrunk: 320x240 in 160x120 gives scale 0.5 and fills the box from 0,0.
    if (sourceWidth < Width && sourceHeight < Height)
        scale = 1;
    // std::trunc cuts toward zero, so an odd leftover margin puts the extra pixel on the right or
    // bottom.
    const int left = int(std::trunc((Width - sourceWidth * scale) / 2));
    const int top = int(std::trunc((Height - sourceHeight * scale) / 2));
    const int right = int(std::trunc(left + sourceWidth * scale));
    const int bottom = int(std::trunc(top + sourceHeight * scale));
    // A very thin picture still shows as a line of one pixel.
    return QRect(QPoint(left, top), QSize(std::max(1, right - left), std::max(1, bottom - top)));
}

QImage FitBitmapToSize(const QImage &Source, int Width, int Height, const QColor &Fill)
{
    if (Width <= 0 || Height <= 0)
        return {};
    QImage result(Width, Height, QImage::Format_ARGB32);
    result.fill(Fill);
    const QRect target = FitRectangle(Source.size(), Width, Height);
    // Only an empty Source gets here, since the sizes were checked above; the caller gets the bare
    // filled canvas.
    if (target.isEmpty())
        return result;
    // Equal sizes mean the picture was not shrunk, so it is copied without resampling, only
    // converted to the premultiplied format.
    const QImage scaled = target.size() == Source.size()
                              ? Source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              : ResampleLanczos3(Source, target.width(), target.height());
    QPainter painter(&result);
    painter.drawImage(target.topLeft(), scaled);
    return result;
}

void RenderCaptionBitmap(QImage &Bitmap, const QString &Caption, const QColor &Background)
{
    if (Bitmap.isNull())
        return;
    // Bitmap is replaced by a converted copy, so the caller's image comes back as ARGB32 whatever
    // its format was.
    if (Bitmap.format() != QImage::Format_ARGB32)
        Bitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    Bitmap.fill(Background);
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    QPainter painter(&Bitmap);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    painter.setFont(font);
    // Smaller until the caption fits; one point is the smallest size.
    while (painter.fontMetrics().horizontalAdvance(Caption) >= width - 4 && font.pointSize() > 1) {
        font.setPointSize(font.pointSize() - 1);
        painter.setFont(font);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    // Centred from the advance of the font size the loop settled on, then shifted one pixel up and
    // left.
    const int x = (width - metrics.horizontalAdvance(Caption)) / 2 - 1;
    const int y = (height - metrics.height()) / 2 - 1;
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An alpha of 0x44 out of 0xFF draws the text at about a quarter opacity over Background.
    painter.setPen(QColor(0x22, 0x22, 0x22, 0x44));
    painter.drawText(x, y + metrics.ascent(), Caption);
}
