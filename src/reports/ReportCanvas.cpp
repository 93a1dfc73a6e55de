/*
 * Keeps each drawing call as a ReportItem tagged with the current page, so that tests and page
 * counts can inspect a report without a device. Every query scans the whole list in drawing order
 * and filters it by kind, by page (0 meaning every page for most queries) and by text.
 */
#include "reports/ReportCanvas.h"

#include <algorithm>
#include <cmath>

RecordingReportCanvas::RecordingReportCanvas(QSizeF pageSize)
    : m_pageSize(pageSize)
{
}

void RecordingReportCanvas::drawText(const ReportFont &font, QPointF baseline, const QString &text, double width,
                                     double ascent, double descent)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    // The page count starts at 1, so items drawn before the first newPage are on page 1.
    item.page = m_pageCount;
    item.text = text;
    item.font = font;
    // The box runs from baseline minus ascent down to baseline plus descent: baseline 2.0, ascent
    // 0.15 and descent 0.05 give 1.85 to 2.05.
    item.rect = QRectF(baseline.x(), baseline.y() - ascent, width, ascent + descent);
    item.baseline = baseline.y();
    m_items.append(item);
}

void RecordingReportCanvas::drawLine(QPointF from, QPointF to, double /*penWidth*/)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.page = m_pageCount;
    // Start and end become the rectangle's corners as given, so a line drawn up or left has a
    // negative width or height; the pen width is not kept.
    item.rect = QRectF(from, to);
    m_items.append(item);
}

void RecordingReportCanvas::drawImage(const QRectF &target, const QImage &image)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Image;
    item.page = m_pageCount;
    item.rect = target;
    item.imageSize = image.size();
    m_items.append(item);
}

QStringList RecordingReportCanvas::texts(int page) const
{
    QStringList result;
    for (const ReportItem &item : m_items) {
        if (item.kind == ReportItem::Kind::Text && (page == 0 || item.page == page))
            result.append(item.text);
    }
    return result;
}

QList<ReportItem> RecordingReportCanvas::itemsOfKind(ReportItem::Kind kind, int page) const
{
    QList<ReportItem> result;
    for (const ReportItem &item : m_items) {
        if (item.kind == kind && (page == 0 || item.page == page))
            result.append(item);
    }
    return result;
}

const ReportItem *RecordingReportCanvas::findText(const QString &text, int occurrence) const
{
    for (const ReportItem &item : m_items) {
        // The count goes down only on exact matches, so occurrence 1 returns the second match, and
        // a negative occurrence matches nothing.
        if (item.kind == ReportItem::Kind::Text && item.text == text && occurrence-- == 0)
            return &item;
    }
    return nullptr;
}

QList<ReportItem> RecordingReportCanvas::textsContaining(const QString &part) const
{
    QList<ReportItem> result;
    for (const ReportItem &item : m_items) {
        if (item.kind == ReportItem::Kind::Text && item.text.contains(part))
            result.append(item);
    }
    return result;
}

QStringList RecordingReportCanvas::lineTexts(int page, double baseline) const
{
    QList<ReportItem> line;
    for (const ReportItem &item : m_items) {
        // Here page 0 matches nothing, because items are numbered from 1; the 1e-6 inch tolerance
        // absorbs rounding in the baselines.
        if (item.kind == ReportItem::Kind::Text && item.page == page && std::abs(item.baseline - baseline) < 1e-6)
            line.append(item);
    }
    // The stable sort keeps drawing order for texts that start at the same x.
    std::stable_sort(line.begin(), line.end(),
                     [](const ReportItem &a, const ReportItem &b) { return a.left() < b.left(); });
    QStringList result;
    for (const ReportItem &item : line)
        result.append(item.text);
    return result;
}
