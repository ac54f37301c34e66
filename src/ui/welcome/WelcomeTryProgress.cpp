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

QStringList keyLabels(const QString& shortcutText) {
    static const QStringList modifiers{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⇧"),
                                       QStringLiteral("⌘"), QStringLiteral("🌐")};
    QStringList labels;
    QString rest;
    // Walk whole characters: the globe glyph is a surrogate pair.
    for (qsizetype i = 0; i < shortcutText.size();) {
        const qsizetype n = shortcutText.at(i).isHighSurrogate() && i + 1 < shortcutText.size() ? 2 : 1;
        const QString ch = shortcutText.mid(i, n);
        if (modifiers.contains(ch))
            labels << ch;
        else
            rest += ch;
        i += n;
    }
    qsizetype from = 0, to = rest.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(rest.at(from)))
        ++from;
    while (to > from && blank(rest.at(to - 1)))
        --to;
    if (to > from) labels << rest.mid(from, to - from);
    return labels;
}

} // namespace vx
