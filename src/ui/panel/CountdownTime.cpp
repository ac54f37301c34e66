#include "ui/panel/CountdownTime.h"

#include <cmath>

namespace vx {

QString countdownText(const std::optional<QDateTime>& end, const QDateTime& now) {
    if (!end) return QStringLiteral("Countdown");
    const qint64 s = qint64(std::ceil(double(now.msecsTo(*end)) / 1000.0));
    if (s < 1) return QStringLiteral("0:00");
    if (s < 3600) return QString::asprintf("%d:%02d", int(s / 60), int(s % 60));
    return QString::asprintf("%d:%02d:%02d", int(s / 3600), int((s / 60) % 60), int(s % 60));
}

QDateTime localMoment(const QDate& date, int hour, int minute, const QTimeZone& zone) {
    // The wall-clock time read as UTC; the zone's offsets either side of it give the candidates.
    const QDateTime wall(date, QTime(hour, minute), QTimeZone::utc());
    if (!wall.isValid() || !zone.isValid()) return QDateTime(date, QTime(hour, minute), zone);
    const int before = zone.offsetFromUtc(wall.addDays(-1));
    const int after = zone.offsetFromUtc(wall.addDays(1));
    std::optional<QDateTime> first;
    for (const int offset : {before, after}) {
        const QDateTime instant = wall.addSecs(-offset);
        if (zone.offsetFromUtc(instant) != offset) continue;
        if (!first || instant < *first) first = instant;
    }
    if (first) return first->toTimeZone(zone);
    // Skipped: the clocks jump past it somewhere between these two instants.
    const QTimeZone::OffsetData jump = zone.nextTransition(wall.addSecs(-after - 1));
    if (jump.atUtc.isValid()) return jump.atUtc.toTimeZone(zone);
    return QDateTime(date, QTime(hour, minute), zone);
}

QDateTime countdownEndAt(int hour, int minute, const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime end = localMoment(today, hour, minute, zone);
    if (!end.isValid()) return now;
    if (end > now) return end;
    const QDateTime tomorrow = localMoment(today.addDays(1), hour, minute, zone);
    return tomorrow.isValid() ? tomorrow : end;
}

} // namespace vx
