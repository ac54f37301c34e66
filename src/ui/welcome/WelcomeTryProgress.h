#pragma once
#include "model/StageSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

// How far the presenter got on the guide's try page. Lives only as long as the guide's view.
struct WelcomeTryProgress {
    bool triedFirst = false;
    std::optional<QString> firstSourceID;
    bool switchedToSecond = false;
    bool operator==(const WelcomeTryProgress&) const = default;

    bool tryFinished() const { return triedFirst && switchedToSecond; }
    // A first source was tried and every offered source is that one (or none is offered).
    bool nothingElseToSwitchTo(const QStringList& offeredIDs) const;
    // What is on stage now; no id (nothing on stage) and the first id again change nothing.
    void noteTriedSource(const std::optional<QString>& id);
};

// The guide's pages, in order.
enum class WelcomePage { welcome = 0, permission = 1, meeting = 2, tryIt = 3 };
inline constexpr int kWelcomePageCount = 4;
// Any number names a page: below the first is the first, past the last is the last.
int clampWelcomePage(qint64 page);
QString welcomePageTitle(qint64 page);
// "Step 2 of 4: Permission": the step indicator's label and the announcement at a turn.
QString welcomeStepText(qint64 page);

// The sources offered on the try page: up to three windows, topped up with displays when at
// most one window is open.
QList<StageSource> tryPageSources(const QList<StageSource>& windows, const QList<StageSource>& displays);

} // namespace vx
