#pragma once

#include "reports/ReportCanvas.h"
#include "reports/ReportRun.h"

#include <QList>

#include <memory>
#include <variant>

class QPagedPaintDevice;

// A report drawn once and kept page by page, so that its pages can be put
// out later, in any order and as often as wanted: copies, collation and
// blank backs for two-sided printing are made from the kept pages.
class ReportPages : public ReportCanvas {
public:
    explicit ReportPages(QSizeF pageSize);

    int pageCount() const { return int(m_pages.size()); }
    // Draws page `index` (from 0) onto `target`, as it was drawn here.
    void playPage(int index, ReportCanvas &target) const;

    QSizeF pageSize() const override { return m_pageSize; }
    void newPage() override;
    void drawText(const ReportFont &font, QPointF baseline, const QString &text, double width, double ascent,
                  double descent) override;
    void drawLine(QPointF from, QPointF to, double penWidth) override;
    void drawImage(const QRectF &target, const QImage &image) override;

private:
    struct Text {
        ReportFont font;
        QPointF baseline;
        QString text;
        double width;
        double ascent;
        double descent;
    };
    struct Line {
        QPointF from;
        QPointF to;
        double penWidth;
    };
    struct Image {
        QRectF target;
        QImage image;
    };
    using Operation = std::variant<Text, Line, Image>;

    QSizeF m_pageSize;
    QList<QList<Operation>> m_pages;
};

// Draws `report` onto kept pages of the given size (inches), telling
// `progress` each page as it starts; nullptr when progress said stop. An
// exception of the report passes on.
std::unique_ptr<ReportPages> GenerateReportPages(const ReportFunction &report, QSizeF pageSize,
                                                 const ReportPageProgress &progress = {});

// The order in which the pages of a document of `pageCount` pages go out
// for `copies` copies: page indexes from 0, and -1 for a blank page.
// Collated copies follow each other whole (1 2 3, 1 2 3); uncollated ones
// repeat each page (1 1, 2 2, 3 3). Two-sided, every copy starts on a front
// side: a copy with an odd page count gets a blank back, and uncollated
// copies repeat each sheet (1 2, 1 2, 3 -, 3 -).
QList<int> ReportPageSequence(int pageCount, int copies, bool collate, bool twoSided);

// Puts the kept pages out onto `device` in the order of `sequence` (see
// ReportPageSequence), telling `progress` the number of each page put out
// (1 first). The result counts the pages put out.
ReportRunResult PrintReportPages(QPagedPaintDevice &device, const ReportPages &pages, const QList<int> &sequence,
                                 const ReportPageProgress &progress = {});
