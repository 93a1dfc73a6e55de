#pragma once

#include "reports/PrintingLanguage.h"
#include "reports/ReportRun.h"
#include "reports/Reporting.h"
#include "reports/StudioHeader.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>

// Everything the printout of a generated report reads.
struct ReportingPrintoutData {
    ReportKind kind = ReportKind::OrderedItems; // the report as generated
    ReportInterval interval; // as generated; its line is printed when enabled
    QList<QStringList> rows; // the result list's rows, "Sum Total" last
    bool printStudioHeader = true; // the setting "Print company details on reports"
    PrintoutStudioDetails studio;
    PrintoutStudioLogo logo;
    PrintingLanguage language;
    QLocale locale;
    QDateTime printedAt; // the print date on every page header
};

// The report printout, Tahoma 8 throughout: on every page a header with the
// report's label and print date and the page number, and the column
// headings; on the first page only, the studio header (when the setting
// asks for it) and the interval line; the rows, and after a rule the "Sum
// Total" row in bold. A page ends when the next row would pass the bottom
// of the body (10.7 inches down, or less on shorter paper).
ReportFunction ReportingPrintout(ReportingPrintoutData data);
