#pragma once

#include "reports/ReportFont.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the report engine draws. Every position and size is in inches from
// the top left corner of the page; the engine measures text itself, so a
// canvas only draws.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;

    // The size of the paper, in inches.
    virtual QSizeF pageSize() const = 0;
    // Ends the current page and starts the next one.
    virtual void newPage() = 0;

    // `text` on one line, starting at x = `baseline.x()`, on the baseline y.
    // `width` and `ascent` + `descent` are the text's measures in inches.
    virtual void drawText(const ReportFont &font, QPointF baseline, const QString &text, double width,
                          double ascent, double descent) = 0;
    // A straight line `penWidth` inches thick.
    virtual void drawLine(QPointF from, QPointF to, double penWidth) = 0;
    // `image` scaled into `target`.
    virtual void drawImage(const QRectF &target, const QImage &image) = 0;
};

// One thing drawn on a recording canvas.
struct ReportItem {
    enum class Kind { Text, Line, Image };

    Kind kind = Kind::Text;
    int page = 1; // from 1
    QString text; // Text only
    ReportFont font; // Text only
    // Text: the box from the top of the font's ascent to the bottom of its
    // descent, as wide as the text. Line: from its start to its end.
    // Image: the rectangle it was scaled into.
    QRectF rect;
    double baseline = 0; // Text only
    QSize imageSize; // Image only: the picture's own size in pixels

    double left() const { return rect.left(); }
    double right() const { return rect.right(); }
};

// A canvas that draws nothing and keeps a list of what was drawn, for tests
// and for counting pages.
class RecordingReportCanvas : public ReportCanvas {
public:
    // US Letter unless told otherwise.
    explicit RecordingReportCanvas(QSizeF pageSize = QSizeF(8.5, 11.0));

    QSizeF pageSize() const override { return m_pageSize; }
    void newPage() override { ++m_pageCount; }
    void drawText(const ReportFont &font, QPointF baseline, const QString &text, double width, double ascent,
                  double descent) override;
    void drawLine(QPointF from, QPointF to, double penWidth) override;
    void drawImage(const QRectF &target, const QImage &image) override;

    int pageCount() const { return m_pageCount; }
    const QList<ReportItem> &items() const { return m_items; }

    // The texts drawn, in drawing order; on one page when `page` is given.
    QStringList texts(int page = 0) const;
    // The items of one kind (on one page when `page` is given).
    QList<ReportItem> itemsOfKind(ReportItem::Kind kind, int page = 0) const;
    // The first text item that is exactly `text` (from the `occurrence`-th
    // match on), or nullptr.
    const ReportItem *findText(const QString &text, int occurrence = 0) const;
    // Every text item that contains `part`.
    QList<ReportItem> textsContaining(const QString &part) const;
    // The texts whose baseline is within a hair of `baseline` on `page`,
    // from left to right: one printed line.
    QStringList lineTexts(int page, double baseline) const;

private:
    QSizeF m_pageSize;
    int m_pageCount = 1;
    QList<ReportItem> m_items;
};
