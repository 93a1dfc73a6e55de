/*
 * Builds wall-clock values: each result is a QDateTime in WallClockSpec that carries the given
 * date and time of day unchanged. An invalid time is taken as midnight, and an invalid date gives
 * an invalid result.
 */
#include "clock/WallClock.h"

QDateTime WallClockDateTime(QDate date, QTime time)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), WallClockSpec);
}

QDateTime AsWallClock(const QDateTime &value)
{
    if (value.timeSpec() == WallClockSpec && value.isValid())
        return value;
    return WallClockDateTime(value.date(), value.time());
}

QDateTime WallClockStartOfDay(QDate day)
{
    return WallClockDateTime(day, QTime(0, 0));
}

QDateTime WallClockEndOfDay(QDate day)
{
    return WallClockDateTime(day, QTime(23, 59, 59, 999));
}

QDateTime WallClockNow()
{
    return AsWallClock(QDateTime::currentDateTime());
}
