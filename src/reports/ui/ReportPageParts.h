#pragma once

#include "reports/ReportingProgress.h"
#include "reports/InvoicePrintout.h"
#include "reports/StudioHeader.h"

#include <QDate>
#include <QString>

class ProgramSettings;
class QDateEdit;
class QWidget;

// What the Reporting and Charts pages share.

// The hint of a kind's radio button: "Display ordered items list (by
// interval if selected)."
QString DisplayListHint(const QString &listName);

// The progress window for long reads: shown above 100 rows.
RowProgress ProgressWindowRows();


// The printing language of the settings. A chosen file that cannot be read
// whole is reported to the user; its missing texts are the built-in English
// ones.
PrintingLanguage LoadPrintingLanguage(const ProgramSettings &settings, QWidget *parent);

// Checks an interval before a report or chart runs: an end before the start
// is reported to the user; returns whether the interval can be used.
bool CheckReportInterval(QDate start, QDate end, QWidget *parent);
