#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

// The database keeps date-times as wall-clock readings: a calendar date and
// a time of day, with no time zone. In the program they travel in a
// QDateTime fixed to UTC that only carries those two fields, so no
// daylight-saving change of the local zone can make one invalid (the hour
// the clock skips) or ambiguous (the hour it repeats), and any two of them
// compare by their fields. Every date-time that is stored, shown, picked,
// compared or counted with is one of these; local-time QDateTimes never
// meet them.
inline constexpr Qt::TimeSpec WallClockSpec = Qt::UTC;

// The wall-clock reading of `date` at `time`; invalid only when `date` is.
QDateTime WallClockDateTime(QDate date, QTime time = QTime(0, 0));
// The same date and time of day as `value` shows, in the wall-clock
// carrier, whatever its time zone; a local time the clock skips keeps its fields.
// Invalid when `value` has no valid date.
QDateTime AsWallClock(const QDateTime &value);
// The first and the last millisecond of `day` (00:00 and 23:59:59.999).
QDateTime WallClockStartOfDay(QDate day);
QDateTime WallClockEndOfDay(QDate day);

// The local clock's reading now, as a wall-clock value.
QDateTime WallClockNow();

// Where a page, a dialog or a print run reads "now" and "today". The
// program uses the local clock; tests give a clock of their own.
using WallClockSource = std::function<QDateTime()>;
