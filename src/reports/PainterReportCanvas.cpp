/*
 * Maps the report engine's inch positions onto a QPainter that draws on a paged device. The
 * constructor records the paper size, begins painting and builds one page transform, which
 * setUpPage applies again after each newPage. The drawing calls turn inches into report units with
 * Units, and the transform turns those units into device pixels measured from the paper's corner.
 * Every call returns early when the painter is not active, and finish ends the painter at most
 * once, also from the destructor.
 */
#include "reports/PainterReportCanvas.h"

#include <QPagedPaintDevice>

namespace {

QPointF Units(QPointF inches)
{
    return inches * ReportUnitsPerInch;
}

} // namespace

PainterReportCanvas::PainterReportCanvas(QPagedPaintDevice &device)
    : m_device(device)
{
    m_pageSize = device.pageLayout().fullRect(QPageLayout::Inch).size();
    // When begin fails, no transform is set and every later call returns early, so isActive() is
    // the caller's only sign of the failure.
    if (!m_painter.begin(&device))
        return;
    // The painter starts at the device's painting area, which begins at the
    // page margins unless the device paints the full page.
    const int dpi = device.logicalDpiX();
    const QPointF paintOrigin = device.pageLayout().paintRectPixels(dpi).topLeft();
    const double scale = double(dpi) / ReportUnitsPerInch;
    // The scale acts first and the shift second: a point 1 inch from the paper's left edge becomes
    // dpi pixels, minus the painting area's left offset in pixels.
    m_pageTransform = QTransform::fromTranslate(-paintOrigin.x(), -paintOrigin.y()).scale(scale, scale);
    setUpPage();
}

PainterReportCanvas::~PainterReportCanvas()
{
    finish();
}

bool PainterReportCanvas::finish()
{
    // A painter that was never begun, or has already ended, counts as success, so the destructor's
    // call after an explicit finish does nothing.
    if (!m_painter.isActive())
        return true;
    return m_painter.end();
}

void PainterReportCanvas::setUpPage()
{
    // Applied on every page, so each page starts with the same transform, hints, black pen and no
    // brush.
    m_painter.setTransform(m_pageTransform);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                             | QPainter::SmoothPixmapTransform);
    m_painter.setPen(Qt::black);
    m_painter.setBrush(Qt::NoBrush);
}

void PainterReportCanvas::newPage()
{
    if (!m_painter.isActive())
        return;
    m_device.newPage();
    setUpPage();
}

void PainterReportCanvas::drawText(const ReportFont &font, QPointF baseline, const QString &text, double /*width*/,
                                   double /*ascent*/, double /*descent*/)
{
    if (!m_painter.isActive())
        return;
    m_painter.setFont(ReportQFont(font));
    // drawLine leaves its widened pen on the painter, and text takes its colour from the pen.
    m_painter.setPen(Qt::black);
    m_painter.drawText(Units(baseline), text);
}

void PainterReportCanvas::drawLine(QPointF from, QPointF to, double penWidth)
{
    if (!m_painter.isActive())
        return;
    QPen pen(Qt::black);
    // The width is given in inches, like the positions, and the page transform scales it to
    // pixels; flat caps end the line exactly at its end points.
    pen.setWidthF(penWidth * ReportUnitsPerInch);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(Units(from), Units(to));
}

void PainterReportCanvas::drawImage(const QRectF &target, const QImage &image)
{
    if (!m_painter.isActive() || image.isNull())
        return;
    m_painter.drawImage(QRectF(Units(target.topLeft()), Units(target.bottomRight())), image);
}
