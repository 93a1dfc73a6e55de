#pragma once

#include "reports/ReportCanvas.h"

#include <QPainter>

class QPagedPaintDevice;

// Draws a report with QPainter on a paged device: a QPdfWriter, or a
// QPrinter of the printer, file or preview dialogs. Positions are taken from
// the top left corner of the paper, also when the device's painting area
// starts at its margins; what falls outside that area is clipped by the
// device.
class PainterReportCanvas : public ReportCanvas {
public:
    // Begins painting on `device`; see isActive().
    explicit PainterReportCanvas(QPagedPaintDevice &device);
    // Ends painting, which completes the file or the print job.
    ~PainterReportCanvas() override;

    PainterReportCanvas(const PainterReportCanvas &) = delete;
    PainterReportCanvas &operator=(const PainterReportCanvas &) = delete;

    // False when the device could not be opened for painting (a PDF file
    // that cannot be written, a printer that refused the job).
    bool isActive() const { return m_painter.isActive(); }
    // Ends painting now; false when the device reports a failure.
    bool finish();

    QSizeF pageSize() const override { return m_pageSize; }
    void newPage() override;
    void drawText(const ReportFont &font, QPointF baseline, const QString &text, double width, double ascent,
                  double descent) override;
    void drawLine(QPointF from, QPointF to, double penWidth) override;
    void drawImage(const QRectF &target, const QImage &image) override;

private:
    void setUpPage();

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    QSizeF m_pageSize;
    QTransform m_pageTransform;
};
