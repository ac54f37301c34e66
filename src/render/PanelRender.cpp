#include "render/PanelRender.h"

#include "render/RenderArgs.h"
#include "render/SampleModel.h"
#include "controls/Theme.h"
#include "core/Services.h"
#include "platform/sim/SimPlatform.h"
#include "ui/panel/ControlPanelView.h"

#include <QLayout>
#include <QPainter>

namespace vx {

namespace {

constexpr qreal kScale = 2.0;

QImage drawWidget(QWidget& view) {
    view.ensurePolished();
    // Its natural size: adjustSize would hold a window to two thirds of the screen's height.
    if (view.layout()) view.layout()->activate();
    view.resize(view.sizeHint());
    const QSize size = view.size();
    if (size.isEmpty()) return {};
    QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    view.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

QImage drawControlPanel(AppModel& model) {
    ControlPanelView view(model, PanelHooks{}, /*inWindow=*/false);
    if (Theme* theme = model.services().theme.get()) theme->attach(&view);
    return drawWidget(view);
}

int renderPanel(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot) {
    const RenderArgs args(arguments);
    // The views of these options are not part of this build yet.
    for (const char* flag : {"--privacy", "--settings", "--welcome"}) {
        if (args.has(flag)) {
            printRenderError(
                QStringLiteral("render failed: %1 is not available in this build yet").arg(flag));
            return 1;
        }
    }
    SimPlatform sim;
    Services services = Services::make(sim.platform());
    services.theme->setAppearance(args.has("--light") ? Appearance::light : Appearance::dark);
    auto model = sampleAppModel(sim.platform(), services, arguments, std::move(appDefaults));
    const QImage image = drawControlPanel(*model);
    return writeRender(image, {args.has("--stdout"), QStringLiteral("velantrix-panel.png"), outputRoot});
}

} // namespace vx
