#include "scenes/StageScene.h"

#include "base/OneLine.h"
#include "scenes/StoredFields.h"

#include <QStringList>

namespace vx {

// Every field; the JSON key of each is its name.
#define VX_SCENE_FIELDS(X)                                                                                   \
    X(id)                                                                                                    \
    X(name)                                                                                                  \
    X(source)                                                                                                \
    X(cameraOn)                                                                                              \
    X(soloOn)                                                                                                \
    X(cameraCorner)                                                                                          \
    X(cameraCustomX)                                                                                         \
    X(cameraCustomY)                                                                                         \
    X(cameraShape)                                                                                           \
    X(cameraSize)                                                                                            \
    X(cameraZoom)                                                                                            \
    X(cameraBackground)                                                                                      \
    X(spotlightOn)                                                                                           \
    X(haloOn)                                                                                                \
    X(zoomOn)                                                                                                \
    X(textOn)                                                                                                \
    X(stageText)                                                                                             \
    X(fillStage)                                                                                             \
    X(backdrop)                                                                                              \
    X(transition)                                                                                            \
    X(notes)

StageScene StageScene::capture(const QString& name, const StageSettings& settings,
                               std::optional<PinnedSource> source) {
    StageScene s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.source = std::move(source);
    s.cameraOn = settings.cameraOn();
    s.soloOn = settings.soloOn();
    s.spotlightOn = settings.spotlightOn();
    s.haloOn = settings.haloOn();
    s.zoomOn = settings.zoomOn();
    s.textOn = settings.textOn();
    s.stageText = settings.stageText();
    s.fillStage = settings.fillStage();
    s.cameraSize = settings.cameraSize();
    s.cameraCorner = rawValue(settings.cameraCorner());
    s.cameraShape = rawValue(settings.cameraShape());
    s.backdrop = rawValue(settings.backdrop());
    s.transition = rawValue(settings.transition());
    s.cameraCustomX = settings.cameraCustom().x();
    s.cameraCustomY = settings.cameraCustom().y();
    s.cameraZoom = settings.cameraZoom();
    s.cameraBackground = rawValue(settings.cameraBackground());
    return s;
}

QString StageScene::summary() const {
    QStringList parts;
    if (source) {
        const QString what = source->title.isEmpty() ? source->app : source->title;
        if (!what.isEmpty()) parts << what;
    }
    if (soloOn)
        parts << QStringLiteral("just me");
    else if (cameraOn)
        parts << QStringLiteral("camera");
    if (spotlightOn) parts << QStringLiteral("spotlight");
    if (zoomOn) parts << QStringLiteral("zoom");
    if (textOn && !stageText.isEmpty())
        parts << QStringLiteral("\u201C") + stageText + QStringLiteral("\u201D");
    if (parts.isEmpty()) return QStringLiteral("Idle stage");
    return parts.join(QStringLiteral(", "));
}

StageSettings::Transition StageScene::switchTransition() const {
    return fromRawValue<StageSettings::Transition>(transition).value_or(StageSettings::Transition::fade);
}

bool StageScene::isFinite() const {
    return vx::isFinite(cameraCustomX) && vx::isFinite(cameraCustomY) && vx::isFinite(cameraSize) &&
           vx::isFinite(cameraZoom);
}

namespace {
const auto sceneFields = [](auto& scene, auto&& visit) {
#define VX_VISIT(field) visit(#field, scene.field);
    VX_SCENE_FIELDS(VX_VISIT)
#undef VX_VISIT
};
} // namespace

QJsonObject StageScene::toJson() const {
    return recordJson(*this, sceneFields);
}

std::optional<StageScene> StageScene::fromJson(const QJsonValue& value) {
    auto scene = recordFromJson<StageScene>(value, sceneFields);
    // Read as a typed name is taken: on one line.
    if (scene) scene->name = oneLine(scene->name);
    return scene;
}

} // namespace vx
