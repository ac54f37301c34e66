#pragma once
#include "model/StageSettings.h"
#include "model/StageSource.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vx {

// A saved look of the stage: what was on stage, the camera bubble, the effects and text, the fill
// and backdrop, the transition to switch with, and presenter notes. Enumeration values are kept as
// their case names, so a text that names no case still loads.
struct StageScene {
    QUuid id;
    QString name;
    // What was on stage when saved; none for the idle screen.
    std::optional<PinnedSource> source;
    bool cameraOn{};
    bool soloOn{};
    QString cameraCorner;
    // The custom camera position, fractions of the stage from the top left.
    double cameraCustomX{};
    double cameraCustomY{};
    QString cameraShape;
    // Fraction of the stage height.
    double cameraSize{};
    std::optional<double> cameraZoom;
    std::optional<QString> cameraBackground;
    bool spotlightOn{};
    bool haloOn{};
    bool zoomOn{};
    bool textOn{};
    QString stageText;
    bool fillStage{};
    QString backdrop;
    QString transition;
    std::optional<QString> notes;

    bool operator==(const StageScene&) const = default;

    // A new scene (new id, no notes) of the settings as they are.
    static StageScene capture(const QString& name, const StageSettings& settings,
                              std::optional<PinnedSource> source);
    // One line for rows and accessibility, such as: Deckwriter, just me, zoom, “Q&A”.
    QString summary() const;
    // The transition a switch to this scene plays; fade when the text names none.
    StageSettings::Transition switchTransition() const;
    // Whether every number is finite (only such scenes are stored).
    bool isFinite() const;

    // One object with a key per field; absent optionals are left out.
    QJsonObject toJson() const;
    // Fails when a required key is missing or a value has the wrong type.
    static std::optional<StageScene> fromJson(const QJsonValue& value);
};

} // namespace vx
