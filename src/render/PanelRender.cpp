#include "render/PanelRender.h"

#include "render/RenderArgs.h"
#include "render/SampleModel.h"
#include "controls/Palette.h"
#include "controls/Theme.h"
#include "core/Services.h"
#include "platform/sim/SimPlatform.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/settings/SettingsView.h"
#include "ui/welcome/WelcomeView.h"

#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>

namespace vx {

namespace {

constexpr qreal kScale = 2.0;

// `view` at its own size, or at `width` and the height it needs there, over `background`.
QImage drawWidget(QWidget& view, std::optional<int> width = {}, QColor background = Qt::transparent) {
    view.ensurePolished();
    if (width) {
        QLayout* layout = view.layout();
        const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(*width)
                                                                 : view.sizeHint().height();
        view.resize(*width, height);
    } else {
        // Its natural size: adjustSize would hold a window to two thirds of the screen's height.
        if (view.layout()) view.layout()->activate();
        view.resize(view.sizeHint());
    }
    const QSize size = view.size();
    if (size.isEmpty()) return {};
    QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(background);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    return image;
}

// One tab of the settings window as the window shows it, padding included, at the window's width
// and the height its content needs instead of the window's scrolled height.
QImage drawSettingsTab(AppModel& model, const QString& tag, const std::shared_ptr<Defaults>& standard) {
    SettingsView window(model, standard);
    QScrollArea* scroll = nullptr;
    for (int i = 0; i < window.tabs()->count(); ++i)
        if (window.tabs()->widget(i)->objectName() == tag)
            scroll = qobject_cast<QScrollArea*>(window.tabs()->widget(i));
    if (!scroll || !scroll->widget()) return {};
    std::unique_ptr<QWidget> page(scroll->takeWidget());
    model.attachTheme(page.get());
    return drawWidget(*page, SettingsView::kWidth,
                      Palette::windowBackground().resolve(Theme::of(page.get())->appearance()));
}

QImage drawWelcome(AppModel& model, const RenderArgs& args, const std::shared_ptr<Defaults>& standard) {
    std::optional<bool> access;
    if (args.has("--allowed"))
        access = true;
    else if (args.has("--denied"))
        access = false;
    // Nothing here is clicked, but every action does nothing rather than being empty.
    WelcomeView::Actions idle{[] {}, [] {}, [](const QString&) {}};
    WelcomeView view(model, &model.usageData(), standard, args.lastNumber(), access, std::move(idle));
    model.attachTheme(&view);
    return drawWidget(view);
}

} // namespace

QImage drawControlPanel(AppModel& model) {
    ControlPanelView view(model, PanelHooks{}, /*inWindow=*/false);
    model.attachTheme(&view);
    return drawWidget(view);
}

int renderPanel(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot) {
    const RenderArgs args(arguments);
    SimPlatform sim;
    const Platform platform = samplePlatform(sim);
    Services services = Services::make(platform);
    services.theme->setAppearance(args.has("--light") ? Appearance::light : Appearance::dark);
    auto model = sampleAppModel(platform, services, arguments, std::move(appDefaults));
    const std::shared_ptr<Defaults> standard = sim.defaults->standard();
    QImage image;
    if (args.has("--privacy"))
        image = drawSettingsTab(*model, QStringLiteral("privacy"), standard);
    else if (args.has("--settings"))
        image = drawSettingsTab(*model, QStringLiteral("look"), standard);
    else if (args.has("--welcome"))
        image = drawWelcome(*model, args, standard);
    else
        image = drawControlPanel(*model);
    return writeRender(image, {args.has("--stdout"), QStringLiteral("velantrix-panel.png"), outputRoot});
}

} // namespace vx
