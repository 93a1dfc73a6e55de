/*
 * Records a report's drawing as per-page lists of text, line and image operations, so the pages
 * can be replayed later. GenerateReportPages runs the report once into a ReportPages and turns a
 * false progress answer into a private exception that unwinds the report. ReportPageSequence
 * computes the output order, with -1 for blank sides. PrintReportPages replays that order onto a
 * painter canvas, starting a canvas page before every entry after the first.
 */
#include "reports/ReportPages.h"

#include "reports/PainterReportCanvas.h"
#include "reports/ReportEngine.h"

#include <QPagedPaintDevice>

namespace {

// Thrown from the page handler and caught only in GenerateReportPages, so the report's own
// exceptions pass on.
struct Stopped {};

// Merges the lambdas into one callable with an overload for each operation type, for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

ReportPages::ReportPages(QSizeF pageSize)
    : m_pageSize(pageSize)
    , m_pages(1)
{
}

void ReportPages::newPage()
{
    m_pages.append(QList<Operation>());
}

void ReportPages::drawText(const ReportFont &font, QPointF baseline, const QString &text, double width,
                           double ascent, double descent)
{
    m_pages.last().append(Text{font, baseline, text, width, ascent, descent});
}

void ReportPages::drawLine(QPointF from, QPointF to, double penWidth)
{
    m_pages.last().append(Line{from, to, penWidth});
}

void ReportPages::drawImage(const QRectF &target, const QImage &image)
{
    m_pages.last().append(Image{target, image});
}

void ReportPages::playPage(int index, ReportCanvas &target) const
{
    for (const Operation &operation : m_pages.at(index)) {
        std::visit(Overloaded{
                       [&](const Text &t) {
                           target.drawText(t.font, t.baseline, t.text, t.width, t.ascent, t.descent);
                       },
                       [&](const Line &l) { target.drawLine(l.from, l.to, l.penWidth); },
                       [&](const Image &i) { target.drawImage(i.target, i.image); },
                   },
                   operation);
    }
}

std::unique_ptr<ReportPages> GenerateReportPages(const ReportFunction &report, QSizeF pageSize,
                                                 const ReportPageProgress &progress)
{
    auto pages = std::make_unique<ReportPages>(pageSize);
    ReportEngine engine(*pages);
    engine.setPageStartedHandler([&](int pageNumber) {
        if (progress && !progress(pageNumber))
            throw Stopped();
    });
    try {
        // The handler only runs for later pages, so page 1 is reported here; a refusal returns
        // null before the report draws anything.
        if (progress && !progress(1))
            return nullptr;
        report(engine);
    } catch (const Stopped &) {
        return nullptr;
    }
    return pages;
}

QList<int> ReportPageSequence(int pageCount, int copies, bool collate, bool twoSided)
{
    QList<int> sequence;
    if (pageCount <= 0 || copies <= 0)
        return sequence;
    // The unit that is repeated: a page, or a sheet of two pages.
    const int unit = twoSided ? 2 : 1;
    // Rounds up to whole sheets: 3 pages two-sided gives 4.
    const int paddedCount = (pageCount + unit - 1) / unit * unit;
    auto pageAt = [&](int index) { return index < pageCount ? index : -1; };
    if (collate) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int index = 0; index < paddedCount; ++index)
                sequence.append(pageAt(index));
        }
        // The last copy needs no blank back of its own.
        if (sequence.last() == -1)
            sequence.removeLast();
        return sequence;
    }
    // Uncollated, each page or sheet is repeated copies times: 3 pages, 2 copies, two-sided gives
    // 0 1 0 1 2 -1 2 -1.
    for (int first = 0; first < paddedCount; first += unit) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int index = first; index < first + unit; ++index)
                sequence.append(pageAt(index));
        }
    }
    // last() is safe here because the positive page and copy counts guarantee at least one entry.
    if (sequence.last() == -1)
        sequence.removeLast();
    return sequence;
}

ReportRunResult PrintReportPages(QPagedPaintDevice &device, const ReportPages &pages, const QList<int> &sequence,
                                 const ReportPageProgress &progress)
{
    ReportRunResult result;
    PainterReportCanvas canvas(device);
    if (!canvas.isActive()) {
        result.status = ReportRunResult::Status::DeviceFailed;
        return result;
    }
    for (qsizetype position = 0; position < sequence.size(); ++position) {
        const int pageNumber = int(position) + 1;
        if (progress && !progress(pageNumber)) {
            result.status = ReportRunResult::Status::Cancelled;
            break;
        }
        // The device starts on a page, so a new one is needed only from the second entry on; a
        // blank entry still takes a page.
        if (position > 0)
            canvas.newPage();
        result.pages = pageNumber;
        if (sequence.at(position) >= 0)
            pages.playPage(sequence.at(position), canvas);
    }
    // A failed finish only downgrades a Finished run, so a Cancelled status is kept.
    if (!canvas.finish() && result.status == ReportRunResult::Status::Finished)
        result.status = ReportRunResult::Status::DeviceFailed;
    return result;
}
