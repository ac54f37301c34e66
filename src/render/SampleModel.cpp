#include "render/SampleModel.h"

#include "render/RenderArgs.h"
#include "model/StageSettings.h"
#include "platform/desktop/LinuxPlatform.h"
#include "privacy/PrivacyList.h"
#include "scenes/SceneStore.h"
#include "scenes/StageScene.h"

#include <QPainter>

namespace vx {

namespace {

const QString kPresenterName = QStringLiteral("Maren Holt");

PinnedSource pin(const QString& app, const QString& title) {
    PinnedSource p;
    p.app = app;
    p.title = title;
    return p;
}

// The sample's own folders with the program's resources.
class SampleAppPaths final : public AppPaths {
public:
    SampleAppPaths(std::shared_ptr<AppPaths> sample, std::shared_ptr<AppPaths> program)
        : sample_(std::move(sample)), program_(std::move(program)) {}
    QString mediaFolder() const override { return sample_->mediaFolder(); }
    std::optional<QString> resource(const QString& name, const QString& extension) const override {
        return program_->resource(name, extension);
    }
    QString recordingsFolder() const override { return sample_->recordingsFolder(); }
    QString temporaryFolder() const override { return sample_->temporaryFolder(); }

private:
    std::shared_ptr<AppPaths> sample_;
    std::shared_ptr<AppPaths> program_;
};

} // namespace

Platform samplePlatform(const SimPlatform& sim) {
    Platform p = sim.platform();
    p.paths = std::make_shared<SampleAppPaths>(sim.paths, makeLinuxAppPaths());
    return p;
}

QImage samplePresenterPhoto() {
    QImage image(800, 1100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 1100); // top to bottom
    fill.setColorAt(0, QColor::fromRgbF(0.20f, 0.42f, 0.48f));
    fill.setColorAt(1, QColor::fromRgbF(0.08f, 0.16f, 0.22f));
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::NoPen);
    // Placed with y up from the bottom edge, as the figure was drawn.
    const auto flip = [](double x, double y, double w, double h) { return QRectF(x, 1100 - y - h, w, h); };
    p.setBrush(QColor::fromRgbF(0.86f, 0.80f, 0.74f));
    p.drawEllipse(flip(290, 640, 220, 260));
    const QColor cloth = QColor::fromRgbF(0.18f, 0.20f, 0.26f);
    p.setBrush(cloth);
    p.drawEllipse(flip(130, 120, 540, 560));
    p.fillRect(flip(130, 0, 540, 400), cloth);
    return image;
}

std::unique_ptr<AppModel> sampleAppModel(Platform platform, Services services, const QStringList& arguments,
                                         std::shared_ptr<Defaults> appDefaults) {
    const RenderArgs args(arguments);
    auto model = std::make_unique<AppModel>(std::move(platform), std::move(services), arguments, appDefaults,
                                            AppModel::Kind::sample);
    model->setHasScreenAccess(true);
    const QList<StageSource> sources{StageSource::sample("Screen 1", "3024 x 1964", true),
                                     StageSource::sample("Q4 planning deck", "Keynote", false),
                                     StageSource::sample("main.swift", "Xcode", false),
                                     StageSource::sample("Latency overview", "Safari", false)};
    model->setSources(sources);
    model->setCurrent(sources[1]);
    PinSlots pins;
    pins[0] = pin("Keynote", "Q4 planning deck");
    pins[1] = pin("Safari", "Latency overview");
    model->setPins(pins);

    StageSettings& s = model->settings();
    s.setCameraOn(true);
    s.setSpotlightOn(true);
    s.setPresenterOn(true);
    s.setPresenterName(kPresenterName);
    s.setPresenterTitle(QStringLiteral("Head of Platform"));
    s.setPresenterCompany(QStringLiteral("Corvanel"));

    if (args.has("--photo")) {
        s.photoCache = std::pair{QStringLiteral("sample"), samplePresenterPhoto()};
        s.setPresenterPhotoName(QStringLiteral("sample"));
        s.setPresenterPhotoZoom(1.7);
        s.setPresenterPhotoY(0.36);
    }
    if (args.has("--no-logo")) s.setIdleLogo(StageSettings::IdleLogo::none);
    if (const auto id = args.after("--builtin")) s.setIdleBackgroundName(QStringLiteral("builtin:") + *id);
    if (args.has("--draw")) {
        s.setCameraOn(false);
        s.setSpotlightOn(false);
        s.setDrawOn(true);
    }
    if (args.has("--captions")) {
        s.setLiveCaptionsOn(true);
        s.setCaptionOthers(true);
    }
    if (args.has("--features")) {
        s.setKeysOn(true);
        model->setLastSetup(LastSetup{pins[1], true});
        // The scenes capture the settings as they stand now, so this comes after every flag above.
        SceneStore& scenes = model->scenes();
        scenes.add(StageScene::capture(QStringLiteral("Intro"), s, pins[0]));
        StageScene demo = StageScene::capture(QStringLiteral("Demo"), s, pins[1]);
        demo.transition = QStringLiteral("cube");
        scenes.add(demo);
    }
    model->guarded().apply(
        {GuardedApp{QStringLiteral("org.gnome.Messages"), QStringLiteral("Messages")},
         GuardedApp{QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail")},
         GuardedApp{QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords")}},
        {QStringLiteral("Gmail"), QStringLiteral("Slack")});
    return model;
}

} // namespace vx
