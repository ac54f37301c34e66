#pragma once
#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace vx {

// The choices the stage settings offer. Each is stored as its case name, spelled exactly.
struct StageSettingsTypes {
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight, center, custom };
    enum class CameraShape { circle, rounded, wide, tall };
    enum class CameraBackground { off, blur, cutout };
    enum class DrawTool { pen, arrow, box };
    enum class HaloColor { white, amber, pink, cyan, lime };
    enum class IdleLogo { app, own, none };
    enum class PresenterSpot { topLeft, topRight, bottomLeft, bottom, bottomRight };
    enum class Backdrop { black, midnight, graphite, white, blurred };
    enum class StageShape { wide, laptop, classic };
    enum class Transition { cut, fade, slide, zoom, flip, cube, iris, blur };
    enum class Motion { smooth, soft, snappy };
    enum class Direction { left, right, up, down };
    enum class NameTagSpot { topLeft, top, topRight, centre, lower, bottomLeft, bottomRight };
    enum class NameTagSize { small, medium, large };
};

template <class E> struct EnumCases;

#define VX_ENUM_CASES(E, ...)                                                                                \
    template <> struct EnumCases<StageSettingsTypes::E> { static constexpr std::array names{__VA_ARGS__}; };

VX_ENUM_CASES(Corner, "topLeft", "topRight", "bottomLeft", "bottomRight", "center", "custom")
VX_ENUM_CASES(CameraShape, "circle", "rounded", "wide", "tall")
VX_ENUM_CASES(CameraBackground, "off", "blur", "cutout")
VX_ENUM_CASES(DrawTool, "pen", "arrow", "box")
VX_ENUM_CASES(HaloColor, "white", "amber", "pink", "cyan", "lime")
VX_ENUM_CASES(IdleLogo, "app", "own", "none")
VX_ENUM_CASES(PresenterSpot, "topLeft", "topRight", "bottomLeft", "bottom", "bottomRight")
VX_ENUM_CASES(Backdrop, "black", "midnight", "graphite", "white", "blurred")
VX_ENUM_CASES(StageShape, "wide", "laptop", "classic")
VX_ENUM_CASES(Transition, "cut", "fade", "slide", "zoom", "flip", "cube", "iris", "blur")
VX_ENUM_CASES(Motion, "smooth", "soft", "snappy")
VX_ENUM_CASES(Direction, "left", "right", "up", "down")
VX_ENUM_CASES(NameTagSpot, "topLeft", "top", "topRight", "centre", "lower", "bottomLeft", "bottomRight")
VX_ENUM_CASES(NameTagSize, "small", "medium", "large")
#undef VX_ENUM_CASES

// The stored text of a case: its name.
template <class E> QString rawValue(E e) {
    return QString::fromLatin1(EnumCases<E>::names[std::size_t(e)]);
}

// The case whose name equals the text exactly (letter case included); none otherwise.
template <class E> std::optional<E> fromRawValue(const QString& text) {
    const auto& names = EnumCases<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i])) return E(i);
    return std::nullopt;
}

// Every case in declaration order (what pickers list).
template <class E> constexpr auto allCases() {
    constexpr auto n = EnumCases<E>::names.size();
    std::array<E, n> out{};
    for (std::size_t i = 0; i < n; ++i)
        out[i] = E(i);
    return out;
}

// Display name of a transition: the case name with a capital first letter.
QString transitionTitle(StageSettingsTypes::Transition t);
// Slide, flip and cube take a direction.
bool usesDirection(StageSettingsTypes::Transition t);
// The top row of name tag spots.
bool isTop(StageSettingsTypes::NameTagSpot s);
// The colour of click rings and drawings.
QColor haloColor(StageSettingsTypes::HaloColor c);

} // namespace vx
