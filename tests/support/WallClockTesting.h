#pragma once

#include "clock/WallClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTest>

#include <ctime>
#include <memory>

namespace kalvora::test {

// The local time zone is `zone` (an IANA name such as "Europe/Budapest")
// while this lives; then the previous one again.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray &zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

// Whether the local clock skips `time` of `date` (the hour of a
// daylight-saving change), so that a local-time QDateTime of it is invalid.
inline bool LocalClockSkips(QDate date, QTime time)
{
    return !QDateTime(date, time).isValid();
}

// Whether the local clock shows `time` of `date` twice.
inline bool LocalClockRepeats(QDate date, QTime time)
{
    const QDateTime local(date, time);
    if (!local.isValid())
        return false;
    for (const qint64 seconds : {qint64(-3600), qint64(3600)}) {
        const QDateTime other = local.addSecs(seconds);
        if (other.date() == date && other.time() == time)
            return true;
    }
    return false;
}

// The columns zone, day, time and skipped (else shown twice) of a test
// table, with a skipped and a repeated hour in a zone that changes at 02:00
// and in one that changes at midnight.
inline void AddClockChangeRows()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("skipped");

    QTest::newRow("Budapest, the hour skipped in spring")
        << QByteArray("Europe/Budapest") << QDate(2025, 3, 30) << QTime(2, 30) << true;
    QTest::newRow("Budapest, the hour repeated in autumn")
        << QByteArray("Europe/Budapest") << QDate(2025, 10, 26) << QTime(2, 30) << false;
    QTest::newRow("Santiago, the midnight skipped")
        << QByteArray("America/Santiago") << QDate(2024, 9, 8) << QTime(0, 0) << true;
    QTest::newRow("Santiago, the hour repeated before midnight")
        << QByteArray("America/Santiago") << QDate(2025, 4, 5) << QTime(23, 30) << false;
}

// A clock that stands still until the test moves it; pages read it through
// source().
class FixedClock {
public:
    explicit FixedClock(const QDateTime &reading)
        : m_reading(std::make_shared<QDateTime>(AsWallClock(reading)))
    {
    }
    WallClockSource source() const
    {
        return [reading = m_reading] { return *reading; };
    }
    QDateTime now() const { return *m_reading; }
    void set(const QDateTime &reading) { *m_reading = AsWallClock(reading); }
    void advanceSeconds(qint64 seconds) { *m_reading = m_reading->addSecs(seconds); }

private:
    std::shared_ptr<QDateTime> m_reading;
};

} // namespace kalvora::test
