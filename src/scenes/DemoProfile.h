#pragma once
#include "scenes/StageScene.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "privacy/GuardedApp.h"
#include "privacy/GuardedSite.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vx {

class PrivacyList;

// A named set-up for one kind of demo: its own scenes, number slots and privacy list, and the
// settings of the idle screen, countdown, hold music, presenter card, stage look, transitions,
// name tag, camera placement and stage text. Enumeration values are kept as their case names.
// The effect switches and the other settings are not part of a profile.
struct DemoProfile {
    QUuid id;
    QString name;
    QList<StageScene> scenes;
    // Any length as stored; brought to nine when applied.
    PinList pins;
    QList<GuardedApp> guardedApps;
    QList<GuardedSite> guardedSites;

    QString idleTitle;
    QString idleSubtitle;
    QString idleImageName; // media name
    QString idleLogo;
    QString idleBackgroundName; // media name
    qint64 countdownMinutes{};
    QString countdownTitle;
    QString countdownSceneID;
    QString musicTrack; // media name
    double musicVolume{};
    bool musicWithCountdown{};
    bool presenterOn{};
    QString presenterName;
    QString presenterTitle;
    QString presenterCompany;
    QString presenterPhotoName;               // media name
    std::optional<QString> presenterLogoName; // media name
    QString presenterSpot;
    double presenterPhotoZoom{};
    double presenterPhotoX{};
    double presenterPhotoY{};
    QString backdrop;
    QString stageShape;
    bool fillStage{};
    QString transition;
    double transitionTime{};
    QString transitionMotion;
    QString transitionDirection;
    double transitionBlur{};
    bool nameTagOn{};
    std::optional<QString> nameTagSpot;
    std::optional<QString> nameTagSize;
    QString cameraCorner;
    double cameraCustomX{};
    double cameraCustomY{};
    QString cameraShape;
    double cameraSize{};
    double cameraZoom{};
    QString cameraBackground;
    QString stageText;

    bool operator==(const DemoProfile&) const = default;

    // The live set-up under that id and name; the optional fields always hold a value.
    static DemoProfile capture(const QUuid& id, const QString& name, const StageSettings& settings,
                               const QList<StageScene>& scenes, const PinSlots& pins,
                               const PrivacyList& privacy);
    // New id, default settings, no scenes, nine empty slots, the given privacy list.
    static DemoProfile fresh(const QString& name, const QList<GuardedApp>& apps,
                             const QList<GuardedSite>& sites);

    // Writes the settings a profile carries, one setter after another in a fixed order. A text that
    // names no case (or an absent one) gives that setting's default; a media name that is not
    // built in and not a plain file name of the media folder is applied as none.
    void applySettings(StageSettings& settings) const;

    // Whether every number, its scenes' included, is finite (only such profiles are stored).
    bool isFinite() const;
    // The imported media files it names: plain file names, never built-in ones.
    QSet<QString> userFiles() const;

    QJsonObject toJson() const;
    // Fails when a required key is missing, a value has the wrong type or the id is not a UUID.
    static std::optional<DemoProfile> fromJson(const QJsonValue& value);
};

// The imported media files among these media names: not empty, not built in, plain file names.
QSet<QString> userFilesOf(const QStringList& mediaNames);
// The imported media files the settings name now.
QSet<QString> userFilesOf(const StageSettings& settings);

} // namespace vx
