#pragma once

#include <QSizeF>

#include <functional>

class QPagedPaintDevice;
class ReportEngine;

// A report: draws its pages through the engine, starting on the engine's
// first page and calling newPage() for each further page.
using ReportFunction = std::function<void(ReportEngine &engine)>;

// Told the number of each page as it starts (1 first); returns false to stop
// the report, as a Cancel button of a status window would.
using ReportPageProgress = std::function<bool(int pageNumber)>;

struct ReportRunResult {
    enum class Status {
        Finished,
        Cancelled, // the progress callback said stop
        DeviceFailed, // the device could not be opened, or failed when closed
    };

    Status status = Status::Finished;
    int pages = 0; // pages started

    bool finished() const { return status == Status::Finished; }
};

// Runs `report` once onto `device` (a QPdfWriter, or the QPrinter of a print,
// file or preview dialog): begins painting, draws, and ends painting, which
// completes the file or the print job. The device's own settings (copies,
// collation, duplex, page size) stay the device's. An exception thrown by
// the report passes on to the caller after painting was ended.
ReportRunResult RunReport(QPagedPaintDevice &device, const ReportFunction &report,
                          const ReportPageProgress &progress = {});

// How many pages `report` draws on paper of the given size (inches),
// without drawing anything.
int CountReportPages(const ReportFunction &report, QSizeF pageSize);
