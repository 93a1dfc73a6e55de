#pragma once

#include "reports/Reporting.h"
#include "reports/ReportingProgress.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

class DatabaseHolder;

// The days a chart covers. With `interval`, from 00:00 of `startDay` to
// 23:59:59.999 of `endDay`; without it, every row up to `now`, the days
// running from the earliest row's day to the latest row's day.
struct ChartRange {
    bool interval = false;
    QDate startDay;
    QDate endDay;
    QDateTime now;
};

// A built chart: one point per calendar day of its range, day 0 being
// `firstDay`; each point's value is its day sum (ten-thousandths) / 10000.
struct ChartData {
    bool drawn = false; // false when no row was found; then nothing else is set
    QDate firstDay;
    QList<qint64> daySums; // ten-thousandths
    QString title;

    int pointCount() const { return int(daySums.size()); }
    double value(int index) const { return double(daySums.at(index)) / 10000.0; }
    QDate day(int index) const { return firstDay.addDays(index); }
    // The point's label: its day in the user's short date format.
    QString label(int index, const QLocale &locale) const;
};

// The two chart builders of the Charts page. Each reads in one database
// frame; server errors (a missing lines table among them) pass on as
// DatabaseError, sums beyond the money range as MoneyMathError.
class ChartsFunctions {
public:
    explicit ChartsFunctions(DatabaseHolder &holder, RowProgress progress = {});

    // Net amount, after discount and times the order's quantity, of the
    // actively invoiced orders of each day (invoices issued within the
    // range); orders of other statuses add nothing. `statusText` is the
    // status box's text, for the title.
    ChartData ChartOrderedItems(const ChartRange &range, ReportStatusFilter status, const QString &statusText,
                                const QLocale &locale);
    // Price × quantity of the expenditures of each day.
    ChartData ChartExpenditureItems(const ChartRange &range, const QLocale &locale);

private:
    DatabaseHolder &m_holder;
    RowProgress m_progress;
};

// The statement limits of a range: the interval's, or the earliest date the
// server stores up to `now`.
ReportInterval ChartStatementInterval(const ChartRange &range);

// Which of the points from `first` to `last` (indexes, day 0 being
// `firstDay`) get a label on the axis, so that at most `maxLabels` labels
// show: every point when they fit; else every 2nd, 3rd, 7th or 14th day
// (days whose index is a multiple of it); else the first days of the
// months (every month, 2, 3 or 6 months), else the first days of the years
// (every year, 2, 5, 10, ... years): the finest of these that fits. The
// labels stay on their days when the range moves.
QList<int> ChartLabelPositions(QDate firstDay, int first, int last, int maxLabels);
