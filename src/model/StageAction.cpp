#include "model/StageAction.h"

namespace vx {

namespace {

template <std::size_t N> constexpr std::array<StageAction, N> run(StageAction first) {
    std::array<StageAction, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = StageAction(std::size_t(first) + i);
    return out;
}

constexpr auto kScenes = run<4>(StageAction::scene1);
constexpr auto kProfiles = run<4>(StageAction::profile1);
constexpr auto kSlots = run<9>(StageAction::slot1);
constexpr auto kGeneral = run<24>(StageAction::shareWindow);
static_assert(kGeneral.back() == StageAction::readyToShare);

// Group word and position within the group, for the numbered actions.
std::optional<std::pair<const char*, int>> numbered(StageAction a) {
    const auto i = int(a);
    if (a >= StageAction::slot1) return std::pair{"Pinned source ", i - int(StageAction::slot1)};
    if (a >= StageAction::profile1) return std::pair{"Profile ", i - int(StageAction::profile1)};
    if (a >= StageAction::scene1) return std::pair{"Scene ", i - int(StageAction::scene1)};
    return std::nullopt;
}

} // namespace

QString title(StageAction a) {
    if (auto n = numbered(a)) return QString::fromLatin1(n->first) + QString::number(n->second + 1);
    switch (a) {
    case StageAction::shareWindow:
        return QStringLiteral("Put the window I'm in on stage");
    case StageAction::shareScreen:
        return QStringLiteral("Put the screen under the pointer on stage");
    case StageAction::follow:
        return QStringLiteral("Follow the window I switch to");
    case StageAction::stop:
        return QStringLiteral("Take everything off stage");
    case StageAction::next:
        return QStringLiteral("Next source");
    case StageAction::previous:
        return QStringLiteral("Previous source");
    case StageAction::camera:
        return QStringLiteral("Camera");
    case StageAction::solo:
        return QStringLiteral("Just me");
    case StageAction::cameraCorner:
        return QStringLiteral("Camera to the next corner");
    case StageAction::cameraShape:
        return QStringLiteral("Next camera shape");
    case StageAction::spotlight:
        return QStringLiteral("Spotlight");
    case StageAction::halo:
        return QStringLiteral("Click highlight");
    case StageAction::zoom:
        return QStringLiteral("Zoom in on the pointer");
    case StageAction::draw:
        return QStringLiteral("Draw on the stage");
    case StageAction::text:
        return QStringLiteral("Text on stage");
    case StageAction::freeze:
        return QStringLiteral("Freeze the picture");
    case StageAction::clear:
        return QStringLiteral("Clear effects");
    case StageAction::record:
        return QStringLiteral("Start or stop recording");
    case StageAction::liveCaptions:
        return QStringLiteral("Live captions");
    case StageAction::keys:
        return QStringLiteral("Show shortcuts I press");
    case StageAction::quiet:
        return QStringLiteral("Quiet mode");
    case StageAction::pauseGuard:
        return QStringLiteral("Pause or resume the privacy guard");
    case StageAction::music:
        return QStringLiteral("Hold music on the idle screen");
    case StageAction::readyToShare:
        return QStringLiteral("Put the stage window first in the share list");
    default:
        break;
    }
    return {};
}

std::span<const StageAction> StageActions::slotActions() {
    return kSlots;
}
std::span<const StageAction> StageActions::sceneActions() {
    return kScenes;
}
std::span<const StageAction> StageActions::profileActions() {
    return kProfiles;
}
std::span<const StageAction> StageActions::generalActions() {
    return kGeneral;
}

} // namespace vx
