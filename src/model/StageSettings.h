#pragma once
#include "model/PictureFiles.h"
#include "model/StageSettingsEnums.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace vx {

class Defaults;
class AppPaths;

// The persisted values: type, property, setter suffix, defaults key, default.
// Every value is saved under its key the moment it is assigned.
#define VX_STAGE_SETTINGS(X)                                                                                 \
    X(bool, rememberSetup, RememberSetup, "rememberSetup", true)                                             \
    X(QString, captionLanguage, CaptionLanguage, "captionLanguage", QString())                               \
    X(bool, keepTranscript, KeepTranscript, "keepTranscript", true)                                          \
    X(bool, captionOthers, CaptionOthers, "captionOthers", false)                                            \
    X(Corner, cameraCorner, CameraCorner, "cameraCorner", Corner::bottomRight)                               \
    X(QPointF, cameraCustom, CameraCustom, "cameraCustom", QPointF(0.5, 0.5))                                \
    X(CameraShape, cameraShape, CameraShape, "cameraShape", CameraShape::circle)                             \
    X(double, cameraSize, CameraSize, "cameraSize", 0.28)                                                    \
    X(double, cameraZoom, CameraZoom, "cameraZoom", 1.0)                                                     \
    X(bool, cameraCentre, CameraCentre, "cameraCentre", true)                                                \
    X(bool, cameraMirror, CameraMirror, "cameraMirror", true)                                                \
    X(bool, cameraBorder, CameraBorder, "cameraBorder", true)                                                \
    X(bool, cameraShadow, CameraShadow, "cameraShadow", true)                                                \
    X(CameraBackground, cameraBackground, CameraBackground, "cameraBackground", CameraBackground::off)       \
    X(QString, cameraDeviceID, CameraDeviceID, "cameraDeviceID", QString())                                  \
    X(double, spotlightRadius, SpotlightRadius, "spotlightRadius", 0.16)                                     \
    X(double, spotlightDim, SpotlightDim, "spotlightDim", 0.4)                                               \
    X(bool, spotlightOnScreen, SpotlightOnScreen, "spotlightOnScreen", false)                                \
    X(double, spotlightScreenDim, SpotlightScreenDim, "spotlightScreenDim", 0.2)                             \
    X(double, zoomLevel, ZoomLevel, "zoomLevel", 2.0)                                                        \
    X(DrawTool, drawTool, DrawTool, "drawTool", DrawTool::pen)                                               \
    X(HaloColor, drawColor, DrawColor, "drawColor", HaloColor::amber)                                        \
    X(double, drawFadeSeconds, DrawFadeSeconds, "drawFadeSeconds", 5.0)                                      \
    X(bool, drawTidy, DrawTidy, "drawTidy", false)                                                           \
    X(bool, drawOnScreen, DrawOnScreen, "drawOnScreen", true)                                                \
    X(HaloColor, haloColor, HaloColor, "haloColor", HaloColor::white)                                        \
    X(bool, recordVoice, RecordVoice, "recordVoice", true)                                                   \
    X(QString, microphoneID, MicrophoneID, "microphoneID", QString())                                        \
    X(bool, recordSound, RecordSound, "recordSound", false)                                                  \
    X(bool, soundStageOnly, SoundStageOnly, "soundStageOnly", false)                                         \
    X(bool, recordChapters, RecordChapters, "recordChapters", true)                                          \
    X(QString, stageText, StageText, "stageText", QString())                                                 \
    X(QString, idleTitle, IdleTitle, "idleTitle", QStringLiteral("Back in a moment"))                        \
    X(QString, idleSubtitle, IdleSubtitle, "idleSubtitle", QString())                                        \
    X(QString, idleImageName, IdleImageName, "idleImageName", QString())                                     \
    X(IdleLogo, idleLogo, IdleLogo, "idleLogo", IdleLogo::app)                                               \
    X(QString, idleBackgroundName, IdleBackgroundName, "idleBackgroundName", QString())                      \
    X(qint64, countdownMinutes, CountdownMinutes, "countdownMinutes", 5)                                     \
    X(QString, countdownTitle, CountdownTitle, "countdownTitle", QStringLiteral("Starting soon"))            \
    X(QString, countdownSceneID, CountdownSceneID, "countdownSceneID", QString())                            \
    X(QString, musicTrack, MusicTrack, "musicTrack", QStringLiteral("builtin:morning-coffee"))               \
    X(double, musicVolume, MusicVolume, "musicVolume", 0.5)                                                  \
    X(bool, musicWithCountdown, MusicWithCountdown, "musicWithCountdown", true)                              \
    X(bool, presenterOn, PresenterOn, "presenterOn", false)                                                  \
    X(QString, presenterName, PresenterName, "presenterName", QString())                                     \
    X(QString, presenterTitle, PresenterTitle, "presenterTitle", QString())                                  \
    X(QString, presenterCompany, PresenterCompany, "presenterCompany", QString())                            \
    X(QString, presenterPhotoName, PresenterPhotoName, "presenterPhotoName", QString())                      \
    X(QString, presenterLogoName, PresenterLogoName, "presenterLogoName", QString())                         \
    X(PresenterSpot, presenterSpot, PresenterSpot, "presenterSpot", PresenterSpot::bottomLeft)               \
    X(double, presenterPhotoZoom, PresenterPhotoZoom, "presenterPhotoZoom", 1.0)                             \
    X(double, presenterPhotoX, PresenterPhotoX, "presenterPhotoX", 0.5)                                      \
    X(double, presenterPhotoY, PresenterPhotoY, "presenterPhotoY", 0.5)                                      \
    X(Backdrop, backdrop, Backdrop, "backdrop", Backdrop::black)                                             \
    X(StageShape, stageShape, StageShape, "stageShape", StageShape::wide)                                    \
    X(bool, fillStage, FillStage, "fillStage", false)                                                        \
    X(Transition, transition, Transition, "transition", Transition::fade)                                    \
    X(double, transitionTime, TransitionTime, "transitionTime", 0.6)                                         \
    X(Motion, transitionMotion, TransitionMotion, "transitionMotion", Motion::smooth)                        \
    X(Direction, transitionDirection, TransitionDirection, "transitionDirection", Direction::left)           \
    X(double, transitionBlur, TransitionBlur, "transitionBlur", 0.5)                                         \
    X(bool, nameTagOn, NameTagOn, "nameTagOn", true)                                                         \
    X(NameTagSpot, nameTagSpot, NameTagSpot, "nameTagSpot", NameTagSpot::lower)                              \
    X(NameTagSize, nameTagSize, NameTagSize, "nameTagSize", NameTagSize::medium)                             \
    X(bool, privateBadgeOn, PrivateBadgeOn, "privateBadgeOn", true)                                          \
    X(bool, glowOn, GlowOn, "glowOn", true)                                                                  \
    X(qint64, frameRate, FrameRate, "frameRate", 30)                                                         \
    X(bool, stageHidden, StageHidden, "stageCovered", true)                                                  \
    X(bool, stageFirstInShareList, StageFirstInShareList, "stageFirstInShareList", true)                     \
    X(bool, meetingPromptOn, MeetingPromptOn, "meetingPromptOn", true)

// The ten effect switches; all start off. The second column marks the six remembered ones.
#define VX_STAGE_SWITCHES(X)                                                                                 \
    X(cameraOn, CameraOn, false)                                                                             \
    X(soloOn, SoloOn, false)                                                                                 \
    X(spotlightOn, SpotlightOn, true)                                                                        \
    X(haloOn, HaloOn, true)                                                                                  \
    X(zoomOn, ZoomOn, true)                                                                                  \
    X(drawOn, DrawOn, false)                                                                                 \
    X(textOn, TextOn, true)                                                                                  \
    X(keysOn, KeysOn, true)                                                                                  \
    X(quietOn, QuietOn, true)                                                                                \
    X(liveCaptionsOn, LiveCaptionsOn, false)

// One built-in hold-music track.
struct BuiltInTrack {
    const char* id;
    const char* name;
};
inline constexpr std::array<BuiltInTrack, 4> builtInTracks{{{"morning-coffee", "Morning Coffee"},
                                                            {"a-little-shade", "A Little Shade"},
                                                            {"clouds", "Clouds"},
                                                            {"autumn", "Autumn"}}};

// The observable store of every persisted stage setting. Lives on the main thread.
// Every assignment is saved, the value it already had included; observers hear which setting
// changed, `willChange` before the value is stored and `changed` after it is saved, and only when
// the value really changed.
class StageSettings : public QObject, public StageSettingsTypes {
    Q_OBJECT
public:
#define VX_SETTING_NAME(T, name, Name, key, def) name,
#define VX_SWITCH_NAME(name, Name, remembered) name,
    enum class Setting { VX_STAGE_SETTINGS(VX_SETTING_NAME) VX_STAGE_SWITCHES(VX_SWITCH_NAME) };
#undef VX_SETTING_NAME
#undef VX_SWITCH_NAME

    // Reads every value from `defaults` (with migrations in memory only); media lookups use `paths`.
    StageSettings(std::shared_ptr<Defaults> defaults, std::shared_ptr<AppPaths> paths);
    ~StageSettings() override;

#define VX_DECLARE(T, name, Name, key, def)                                                                  \
    T name() const {                                                                                         \
        return name##_;                                                                                      \
    }                                                                                                        \
    void set##Name(const T& value);
    VX_STAGE_SETTINGS(VX_DECLARE)
#undef VX_DECLARE

#define VX_DECLARE_SWITCH(name, Name, remembered)                                                            \
    bool name() const {                                                                                      \
        return name##_;                                                                                      \
    }                                                                                                        \
    void set##Name(bool value);
    VX_STAGE_SWITCHES(VX_DECLARE_SWITCH)
#undef VX_DECLARE_SWITCH

    Defaults& defaults() const {
        return *defaults_;
    }
    std::shared_ptr<Defaults> defaultsStore() const {
        return defaults_;
    }

    // Media lookups over the current values.
    std::optional<QString> builtinTrackID() const;
    std::optional<QString> builtinBackgroundID() const;
    std::optional<QString> musicURL() const;
    std::optional<QString> backgroundURL() const;
    bool isMovie() const;
    std::optional<QImage> backgroundImage() const;
    std::optional<QImage> idleLogoImage() const;
    std::optional<QImage> presenterPhoto();
    std::optional<QImage> presenterPhotoCropped();
    std::optional<QImage> presenterLogo();
    std::optional<QImage> builtinBackgroundStill(const QString& id) const;
    static const QStringList& movieTypes();
    // Whether a file's extension names one of the movie types.
    static bool isMovieFile(const QString& path);
    // A file in the media folder, only for a plain single file name; none otherwise.
    std::optional<QString> mediaFile(const QString& name) const;
    // The square cut of a photo for the presenter card.
    static std::optional<QImage> croppedPhoto(const QImage& photo, double zoom, double x, double y);
    // Pictures named by the settings are decoded on `post`'s thread from now on; `picturesReady`
    // says when one has arrived. Until then a background or logo keeps its previous picture and a
    // presenter photo or logo shows none.
    void decodePicturesOn(PictureFiles::Post post) { pictures_.decodeOn(std::move(post)); }

Q_SIGNALS:
    void willChange(vx::StageSettings::Setting setting);
    void changed(vx::StageSettings::Setting setting);
    void picturesReady();

private:
    void load();
    // Stores a new value, saves it under `key` and announces a real change.
    template <class T> void assign(Setting setting, T& field, const T& value, const QString& key);
    std::optional<QImage> loadThumbnail(const QString& name, std::optional<std::pair<QString, QImage>>& cache,
                                        PictureFiles::Role role) const;
    std::optional<QString> builtinOrMedia(const QString& value, const QString& prefix,
                                          const QString& extension) const;

    std::shared_ptr<Defaults> defaults_;
    std::shared_ptr<AppPaths> paths_;
    bool loading_ = false;

#define VX_FIELD(T, name, Name, key, def) T name##_ = def;
    VX_STAGE_SETTINGS(VX_FIELD)
#undef VX_FIELD
#define VX_SWITCH_FIELD(name, Name, remembered) bool name##_ = false;
    VX_STAGE_SWITCHES(VX_SWITCH_FIELD)
#undef VX_SWITCH_FIELD

    mutable PictureFiles pictures_;

public:
    std::optional<std::pair<QString, QImage>> photoCache;
    std::optional<std::pair<QString, QImage>> logoCache;
    // How many pictures were decoded from files so far.
    int imageDecodes() const {
        return pictures_.decodes();
    }
};

} // namespace vx

Q_DECLARE_METATYPE(vx::StageSettings::Setting)
