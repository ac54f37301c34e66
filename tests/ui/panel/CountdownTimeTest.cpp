#include "ui/panel/CountdownTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace vx;

namespace {

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

TEST(CountdownTimeTest, TitleRoundsTheTimeLeftUp) {
    const QDateTime now = utc("2026-06-10T10:00:00Z");
    EXPECT_EQ(countdownText(std::nullopt, now), "Countdown");
    const std::pair<qint64, const char*> cases[] = {
        {3600000, "1:00:00"}, {3599000, "59:59"}, {59200, "1:00"}, {299500, "5:00"},       {1000, "0:01"},
        {1, "0:01"},          {0, "0:00"},        {-5000, "0:00"}, {36061000, "10:01:01"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(countdownText(now.addMSecs(ms), now), text) << ms << " ms left";
}

TEST(CountdownTimeTest, UntilATimeMeansTheNextTimeTheClockShowsIt) {
    // Berlin moves its clocks forward at 02:00 on 29 March 2026 and back at 03:00 on 25 October.
    const char* saved = std::getenv("TZ");
    const QByteArray before = saved ? QByteArray(saved) : QByteArray();
    qputenv("TZ", "Europe/Berlin");
    tzset();
    struct Case {
        const char* now;
        int hour, minute;
        const char* end;
    };
    const Case cases[] = {
        {"2026-06-10T10:15:00+02:00", 9, 0, "2026-06-11T09:00:00+02:00"}, // passed: tomorrow
        {"2026-06-10T08:15:00+02:00", 9, 0, "2026-06-10T09:00:00+02:00"}, // still ahead: today
        {"2026-06-10T09:00:00+02:00", 9, 0, "2026-06-11T09:00:00+02:00"}, // exactly now: tomorrow
        {"2026-06-10T08:59:30+02:00", 9, 0, "2026-06-10T09:00:00+02:00"},
        {"2026-06-10T23:50:00+02:00", 0, 5, "2026-06-11T00:05:00+02:00"},
        {"2026-03-29T01:00:00+01:00", 2, 30, "2026-03-29T03:00:00+02:00"}, // skipped: after the jump
        {"2026-10-25T01:00:00+02:00", 2, 30, "2026-10-25T02:30:00+02:00"}, // repeated: the first
        {"2026-03-28T10:00:00+01:00", 9, 0, "2026-03-29T09:00:00+02:00"},  // tomorrow, across the change
        {"2026-03-28T03:00:00+01:00", 2, 30, "2026-03-29T03:00:00+02:00"}, // tomorrow is skipped
    };
    for (const Case& c : cases) {
        const QDateTime end = countdownEndAt(c.hour, c.minute, utc(c.now));
        EXPECT_EQ(end.toMSecsSinceEpoch(), utc(c.end).toMSecsSinceEpoch())
            << c.now << " " << c.hour << ":" << c.minute << " gave "
            << end.toString(Qt::ISODate).toStdString();
    }
    // Another zone in the same process.
    qputenv("TZ", "America/New_York");
    tzset();
    EXPECT_EQ(countdownEndAt(9, 0, utc("2026-06-10T14:00:00Z")), utc("2026-06-11T13:00:00Z"));

    if (saved)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace
