#include "ui/welcome/WelcomeTryProgress.h"

#include <algorithm>

namespace vx {

namespace {
const QStringList& pageTitles() {
    static const QStringList titles{QStringLiteral("Welcome"), QStringLiteral("Permission"),
                                    QStringLiteral("In a meeting"), QStringLiteral("Try it")};
    return titles;
}
} // namespace

bool WelcomeTryProgress::nothingElseToSwitchTo(const QStringList& offeredIDs) const {
    if (!triedFirst || switchedToSecond) return false;
    return std::all_of(offeredIDs.begin(), offeredIDs.end(),
                       [this](const QString& id) { return firstSourceID && id == *firstSourceID; });
}

void WelcomeTryProgress::noteTriedSource(const std::optional<QString>& id) {
    if (!id) return;
    if (!triedFirst) {
        triedFirst = true;
        firstSourceID = id;
    } else if (id != firstSourceID) {
        switchedToSecond = true;
    }
}

int clampWelcomePage(qint64 page) {
    return int(std::clamp<qint64>(page, 0, kWelcomePageCount - 1));
}

QString welcomePageTitle(qint64 page) {
    return pageTitles().at(clampWelcomePage(page));
}

QString welcomeStepText(qint64 page) {
    const int shown = clampWelcomePage(page);
    return QStringLiteral("Step %1 of %2: %3")
        .arg(shown + 1)
        .arg(kWelcomePageCount)
        .arg(pageTitles().at(shown));
}

QList<StageSource> tryPageSources(const QList<StageSource>& windows, const QList<StageSource>& displays) {
    QList<StageSource> offer = windows.mid(0, 3);
    if (offer.size() <= 1) offer += displays;
    return offer.mid(0, 3);
}

} // namespace vx
