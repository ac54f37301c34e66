#include "ui/settings/CameraCard.h"

#include "controls/ChoiceBar.h"
#include "controls/InkText.h"
#include "controls/LabeledSlider.h"
#include "core/AppModel.h"
#include "ui/settings/CardColumn.h"
#include "ui/settings/MenuField.h"

#include <QHBoxLayout>
#include <QPointer>

namespace vx {

QWidget* cameraCard(AppModel& model) {
    StageSettings& s = model.settings();
    CardColumn card(s);
    auto cameras = [m = QPointer<AppModel>(&model)] {
        DeviceList out;
        if (m)
            for (const auto& device : m->cameras())
                out.emplace_back(device.id, device.name);
        return out;
    };
    auto camerasChanged = [m = &model](QObject* context, std::function<void()> onChange) {
        QObject::connect(m, &AppModel::changed, context,
                         [onChange = std::move(onChange)](AppModel::Property p) {
                             if (p == AppModel::Property::cameras) onChange();
                         });
    };
    card.add(deviceMenu(QStringLiteral("Camera"), cameras, VX_BIND(s, cameraDeviceID, CameraDeviceID),
                        camerasChanged));

    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* label = new InkText(QStringLiteral("Background"), 12, QFont::Normal, 0.85, row);
    label->setAccessibilityHidden(true);
    line->addWidget(label, 0, Qt::AlignVCenter);
    line->addWidget(makeChoiceBar<StageSettings::CameraBackground>(
                        VX_BIND(s, cameraBackground, CameraBackground),
                        {{StageSettings::CameraBackground::off, QStringLiteral("Normal")},
                         {StageSettings::CameraBackground::blur, QStringLiteral("Blur")},
                         {StageSettings::CameraBackground::cutout, QStringLiteral("Cutout")}},
                        QStringLiteral("Camera background"), row),
                    1, Qt::AlignVCenter);
    card.add(row);

    card.addSwitch(QStringLiteral("Keep me in the middle"), VX_BIND(s, cameraCentre, CameraCentre));
    card.addSwitch(QStringLiteral("Mirror my picture"), VX_BIND(s, cameraMirror, CameraMirror));
    card.addSwitch(QStringLiteral("White border"), VX_BIND(s, cameraBorder, CameraBorder));
    card.addSwitch(QStringLiteral("Shadow"), VX_BIND(s, cameraShadow, CameraShadow));
    card.add(new LabeledSlider(QStringLiteral("Zoom"), QStringLiteral("Camera zoom"),
                               VX_BIND(s, cameraZoom, CameraZoom), 1, 2.5, 34));
    card.addNote(QStringLiteral("Blur softens the room behind you; Cutout removes it so you float over the "
                                "stage. Runs on this computer only."));
    return card.widget();
}

} // namespace vx
