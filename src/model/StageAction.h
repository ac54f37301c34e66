#pragma once
#include "model/StageSettingsEnums.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace vx {

// Every command that can carry a system-wide shortcut. The order is fixed: an action's hot-key id
// is its position plus 1, and it is stored as its case name.
enum class StageAction {
    shareWindow,
    shareScreen,
    follow,
    stop,
    next,
    previous,
    camera,
    solo,
    cameraCorner,
    cameraShape,
    spotlight,
    halo,
    zoom,
    draw,
    text,
    freeze,
    clear,
    record,
    liveCaptions,
    keys,
    quiet,
    pauseGuard,
    music,
    readyToShare,
    scene1,
    scene2,
    scene3,
    scene4,
    profile1,
    profile2,
    profile3,
    profile4,
    slot1,
    slot2,
    slot3,
    slot4,
    slot5,
    slot6,
    slot7,
    slot8,
    slot9,
};

template <> struct EnumCases<StageAction> {
    static constexpr std::array names{
        "shareWindow", "shareScreen",  "follow",       "stop",      "next",         "previous", "camera",
        "solo",        "cameraCorner", "cameraShape",  "spotlight", "halo",         "zoom",     "draw",
        "text",        "freeze",       "clear",        "record",    "liveCaptions", "keys",     "quiet",
        "pauseGuard",  "music",        "readyToShare", "scene1",    "scene2",       "scene3",   "scene4",
        "profile1",    "profile2",     "profile3",     "profile4",  "slot1",        "slot2",    "slot3",
        "slot4",       "slot5",        "slot6",        "slot7",     "slot8",        "slot9"};
};

inline constexpr std::size_t kStageActionCount = EnumCases<StageAction>::names.size();
static_assert(kStageActionCount == 41);

// rawValue, fromRawValue<StageAction> and allCases<StageAction> come from StageSettingsEnums.h.

// Position in the case order plus 1 (1 for shareWindow to 41 for slot9).
inline std::uint32_t hotkeyID(StageAction a) {
    return std::uint32_t(a) + 1;
}

// The title the settings window lists; numbered groups read "Scene 1", "Profile 2", "Pinned source 9".
QString title(StageAction a);

struct StageActions {
    static std::span<const StageAction> slotActions();
    static std::span<const StageAction> sceneActions();
    static std::span<const StageAction> profileActions();
    // Every action in none of the three groups: shareWindow to readyToShare.
    static std::span<const StageAction> generalActions();
};

} // namespace vx

// Hashing goes by the raw value, which is one-to-one with the case.
inline size_t qHash(vx::StageAction a, size_t seed = 0) {
    return qHash(int(a), seed);
}
