#include "scenes/DemoProfile.h"
#include "base/LogCategories.h"

#include "scenes/StoredFields.h"
#include "platform/AppPaths.h"
#include "base/Defaults.h"
#include "base/OneLine.h"
#include "base/TraceLog.h"
#include "privacy/PrivacyList.h"

#include <algorithm>

namespace vx {

// The settings a profile carries, in the order they are applied: property, setter suffix, and how
// the stored value is taken (`asIs` or `mediaName`). The custom camera point, kept as two numbers,
// is applied between the two lists.
#define VX_PROFILE_SETTINGS_FIRST(X)                                                                         \
    X(idleTitle, IdleTitle, asIs)                                                                            \
    X(idleSubtitle, IdleSubtitle, asIs)                                                                      \
    X(idleImageName, IdleImageName, mediaName)                                                               \
    X(idleLogo, IdleLogo, asIs)                                                                              \
    X(idleBackgroundName, IdleBackgroundName, mediaName)                                                     \
    X(countdownMinutes, CountdownMinutes, asIs)                                                              \
    X(countdownTitle, CountdownTitle, asIs)                                                                  \
    X(countdownSceneID, CountdownSceneID, asIs)                                                              \
    X(musicTrack, MusicTrack, mediaName)                                                                     \
    X(musicVolume, MusicVolume, asIs)                                                                        \
    X(musicWithCountdown, MusicWithCountdown, asIs)                                                          \
    X(presenterName, PresenterName, asIs)                                                                    \
    X(presenterTitle, PresenterTitle, asIs)                                                                  \
    X(presenterCompany, PresenterCompany, asIs)                                                              \
    X(presenterPhotoName, PresenterPhotoName, mediaName)                                                     \
    X(presenterLogoName, PresenterLogoName, mediaName)                                                       \
    X(presenterSpot, PresenterSpot, asIs)                                                                    \
    X(presenterPhotoZoom, PresenterPhotoZoom, asIs)                                                          \
    X(presenterPhotoX, PresenterPhotoX, asIs)                                                                \
    X(presenterPhotoY, PresenterPhotoY, asIs)                                                                \
    X(presenterOn, PresenterOn, asIs)                                                                        \
    X(backdrop, Backdrop, asIs)                                                                              \
    X(stageShape, StageShape, asIs)                                                                          \
    X(fillStage, FillStage, asIs)                                                                            \
    X(transition, Transition, asIs)                                                                          \
    X(transitionTime, TransitionTime, asIs)                                                                  \
    X(transitionMotion, TransitionMotion, asIs)                                                              \
    X(transitionDirection, TransitionDirection, asIs)                                                        \
    X(transitionBlur, TransitionBlur, asIs)                                                                  \
    X(nameTagOn, NameTagOn, asIs)                                                                            \
    X(nameTagSpot, NameTagSpot, asIs)                                                                        \
    X(nameTagSize, NameTagSize, asIs)                                                                        \
    X(cameraCorner, CameraCorner, asIs)

#define VX_PROFILE_SETTINGS_LAST(X)                                                                          \
    X(cameraShape, CameraShape, asIs)                                                                        \
    X(cameraSize, CameraSize, asIs)                                                                          \
    X(cameraZoom, CameraZoom, asIs)                                                                          \
    X(cameraBackground, CameraBackground, asIs)                                                              \
    X(stageText, StageText, asIs)

// The fields that mirror no single setting.
#define VX_PROFILE_OWN_FIELDS(X)                                                                             \
    X(id)                                                                                                    \
    X(name)                                                                                                  \
    X(scenes)                                                                                                \
    X(pins)                                                                                                  \
    X(guardedApps)                                                                                           \
    X(guardedSites)                                                                                          \
    X(cameraCustomX)                                                                                         \
    X(cameraCustomY)

#define VX_PROFILE_FIELDS(X) VX_PROFILE_OWN_FIELDS(X) VX_PROFILE_SETTINGS_FIRST(X) VX_PROFILE_SETTINGS_LAST(X)

namespace {

const QString kBuiltin = QStringLiteral("builtin:");

// A setting's value as a profile keeps it: enumerations as their case names.
template <class V> auto captured(const V& value) {
    if constexpr (std::is_enum_v<V>)
        return rawValue(value);
    else
        return value;
}

// The stored value as the setting takes it; `fallback` (always a readable value) stands in for an
// absent optional and for a text that names no case.
template <class Target, class Stored> Target applied(const Stored& stored, const Stored& fallback) {
    if constexpr (requires { stored.has_value(); }) {
        return applied<Target>(stored.value_or(*fallback), *fallback);
    } else if constexpr (std::is_enum_v<Target>) {
        return fromRawValue<Target>(stored).value_or(fromRawValue<Target>(fallback).value_or(Target{}));
    } else {
        return stored;
    }
}

template <class V> V asIs(V value) {
    return value;
}

// Media names come from stored data: only plain names inside the media folder (or built-in ones)
// are taken, so no name can reach another folder.
QString mediaName(const QString& name) {
    if (name.isEmpty() || name.startsWith(kBuiltin) || isPlainFileName(name)) return name;
    qCWarning(lcScenes).noquote()
        << QStringLiteral("Velantrix: a demo profile names the media file \"%1\", which is not a plain "
                          "file name; it is not used")
               .arg(name);
    return QString();
}

void captureSettings(DemoProfile& p, const StageSettings& s) {
#define VX_CAPTURE(name, Name, conv) p.name = captured(s.name());
    VX_PROFILE_SETTINGS_FIRST(VX_CAPTURE)
    VX_PROFILE_SETTINGS_LAST(VX_CAPTURE)
#undef VX_CAPTURE
    p.cameraCustomX = s.cameraCustom().x();
    p.cameraCustomY = s.cameraCustom().y();
}

// Every setting at its default, the optional ones included: what a fresh profile starts from and
// what a text that names no case falls back to.
const DemoProfile& settingDefaults() {
    static const DemoProfile defaults = [] {
        StageSettings settings(Defaults::inMemory(QStringLiteral("profile-defaults")),
                               std::make_shared<FixedAppPaths>(QString(), QString()));
        DemoProfile p;
        captureSettings(p, settings);
        return p;
    }();
    return defaults;
}

} // namespace

DemoProfile DemoProfile::capture(const QUuid& id, const QString& name, const StageSettings& settings,
                                 const QList<StageScene>& scenes, const PinSlots& pins,
                                 const PrivacyList& privacy) {
    DemoProfile p;
    p.id = id;
    p.name = name;
    p.scenes = scenes;
    p.pins = pinList(pins);
    p.guardedApps = privacy.apps();
    p.guardedSites = privacy.sites();
    captureSettings(p, settings);
    return p;
}

DemoProfile DemoProfile::fresh(const QString& name, const QList<GuardedApp>& apps,
                               const QList<GuardedSite>& sites) {
    DemoProfile p = settingDefaults();
    p.id = QUuid::createUuid();
    p.name = name;
    p.pins = pinList(PinSlots{});
    p.guardedApps = apps;
    p.guardedSites = sites;
    p.presenterLogoName.reset();
    p.nameTagSpot.reset();
    p.nameTagSize.reset();
    return p;
}

void DemoProfile::applySettings(StageSettings& s) const {
    const DemoProfile& fallback = settingDefaults();
#define VX_APPLY(name, Name, conv)                                                                           \
    s.set##Name(conv(applied<std::decay_t<decltype(s.name())>>(name, fallback.name)));
    VX_PROFILE_SETTINGS_FIRST(VX_APPLY)
    s.setCameraCustom(QPointF(cameraCustomX, cameraCustomY));
    VX_PROFILE_SETTINGS_LAST(VX_APPLY)
#undef VX_APPLY
}

bool DemoProfile::isFinite() const {
    const double numbers[] = {musicVolume,    presenterPhotoZoom, presenterPhotoX, presenterPhotoY,
                              transitionTime, transitionBlur,     cameraCustomX,   cameraCustomY,
                              cameraSize,     cameraZoom};
    return std::all_of(std::begin(numbers), std::end(numbers), [](double v) { return vx::isFinite(v); }) &&
           std::all_of(scenes.begin(), scenes.end(), [](const StageScene& s) { return s.isFinite(); });
}

QSet<QString> userFilesOf(const QStringList& mediaNames) {
    QSet<QString> files;
    for (const QString& name : mediaNames)
        if (!name.startsWith(kBuiltin) && isPlainFileName(name)) files.insert(name);
    return files;
}

QSet<QString> DemoProfile::userFiles() const {
    return userFilesOf({idleImageName, idleBackgroundName, presenterPhotoName,
                        presenterLogoName.value_or(QString()), musicTrack});
}

QSet<QString> userFilesOf(const StageSettings& s) {
    return userFilesOf({s.idleImageName(), s.idleBackgroundName(), s.presenterPhotoName(),
                        s.presenterLogoName(), s.musicTrack()});
}

namespace {
const auto profileFields = [](auto& profile, auto&& visit) {
#define VX_VISIT(field, ...) visit(#field, profile.field);
    VX_PROFILE_FIELDS(VX_VISIT)
#undef VX_VISIT
};
} // namespace

QJsonObject DemoProfile::toJson() const {
    return recordJson(*this, profileFields);
}

std::optional<DemoProfile> DemoProfile::fromJson(const QJsonValue& value) {
    auto profile = recordFromJson<DemoProfile>(value, profileFields);
    // Read as typed names and titles are taken: on one line.
    if (profile)
        for (QString* text :
             {&profile->name, &profile->idleTitle, &profile->presenterName, &profile->presenterTitle})
            *text = oneLine(*text);
    return profile;
}

} // namespace vx
