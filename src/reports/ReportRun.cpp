/*
 * Runs a report straight onto a paged device, or onto a recording canvas just to count its pages.
 * Cancellation travels as a private exception thrown from the page-started handler.
 */
#include "reports/ReportRun.h"

#include "reports/PainterReportCanvas.h"
#include "reports/ReportEngine.h"

#include <QPagedPaintDevice>

namespace {

struct ReportCancelled {};

} // namespace

ReportRunResult RunReport(QPagedPaintDevice &device, const ReportFunction &report, const ReportPageProgress &progress)
{
    ReportRunResult result;
    PainterReportCanvas canvas(device);
    if (!canvas.isActive()) {
        result.status = ReportRunResult::Status::DeviceFailed;
        return result;
    }
    ReportEngine engine(canvas);
    engine.setPageStartedHandler([&](int pageNumber) {
        // Set before asking progress, so a cancelled result counts the page that was refused.
        result.pages = pageNumber;
        if (progress && !progress(pageNumber))
            throw ReportCancelled();
    });
    try {
        result.pages = 1;
        if (progress && !progress(1))
            throw ReportCancelled();
        report(engine);
    } catch (const ReportCancelled &) {
        result.status = ReportRunResult::Status::Cancelled;
    }
    // A failed finish only turns Finished into DeviceFailed.
    if (!canvas.finish() && result.status == ReportRunResult::Status::Finished)
        result.status = ReportRunResult::Status::DeviceFailed;
    return result;
}

int CountReportPages(const ReportFunction &report, QSizeF pageSize)
{
    RecordingReportCanvas canvas(pageSize);
    ReportEngine engine(canvas);
    report(engine);
    // The engine starts at page 1 and adds one per newPage(), so its page number is the page
    // count.
    return engine.pageNumber();
}
