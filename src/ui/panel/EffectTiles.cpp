#include "ui/panel/EffectTiles.h"

#include "base/Defaults.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SettingBinding.h"
#include "core/AppModel.h"
#include "model/ShortcutStore.h"
#include "ui/panel/EffectTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vx {

namespace {
using S = StageSettings;

struct SwitchTile {
    const char* title;
    const char* symbol;
    const char* help;
    S::Setting setting;
    bool (S::*get)() const;
    void (S::*set)(bool);
    StageAction action;
};

// The ten effect tiles, in the grid's order; "Just me" goes through the model instead of its switch.
const SwitchTile kSwitchTiles[] = {
    {"Camera", "person.crop.circle.fill", "Show your camera on top of the picture", S::Setting::cameraOn,
     &S::cameraOn, &S::setCameraOn, StageAction::camera},
    {"Just me", "person.crop.rectangle.fill", "Fill the stage with your camera", S::Setting::soloOn,
     &S::soloOn, nullptr, StageAction::solo},
    {"Text", "text.bubble.fill", "Show a line of text at the bottom of the stage", S::Setting::textOn,
     &S::textOn, &S::setTextOn, StageAction::text},
    {"Spotlight", "flashlight.on.fill", "Dim everything except a circle around the pointer",
     S::Setting::spotlightOn, &S::spotlightOn, &S::setSpotlightOn, StageAction::spotlight},
    {"Highlight", "cursorarrow.rays", "Mark each click with rings that spread from the spot",
     S::Setting::haloOn, &S::haloOn, &S::setHaloOn, StageAction::halo},
    {"Zoom", "plus.magnifyingglass", "Enlarge the part of the picture you're pointing at", S::Setting::zoomOn,
     &S::zoomOn, &S::setZoomOn, StageAction::zoom},
    {"Live captions", "captions.bubble.fill", "Write what you say on the stage as you speak",
     S::Setting::liveCaptionsOn, &S::liveCaptionsOn, &S::setLiveCaptionsOn, StageAction::liveCaptions},
    {"Keys", "command", "Show the shortcuts you press, so people can follow along", S::Setting::keysOn,
     &S::keysOn, &S::setKeysOn, StageAction::keys},
    {"Quiet", "bell.slash.fill", "Leave notification banners out of a shared screen", S::Setting::quietOn,
     &S::quietOn, &S::setQuietOn, StageAction::quiet},
    {"Draw", "scribble.variable", "Hold Control and move the pointer to draw on the stage",
     S::Setting::drawOn, &S::drawOn, &S::setDrawOn, StageAction::draw},
};
} // namespace

EffectTiles::EffectTiles(PanelContext& context, int columns, QWidget* parent)
    : QWidget(parent), context_(context), columns_(std::max(1, columns)) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kSpacing);
    build();
    connect(&context_.model.shortcuts(), &ShortcutStore::bindingsChanged, this, [this] {
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setKeys(keys(actions_[std::size_t(i)]));
    });
}

void EffectTiles::build() {
    AppModel& model = context_.model;
    S* settings = &model.settings();
    QPointer<AppModel> weak(&model);
    for (const SwitchTile& t : kSwitchTiles) {
        Binding<bool> isOn = t.set ? settingBinding(settings, t.setting, t.get, t.set)
                                   : Binding<bool>{[settings, get = t.get] { return (settings->*get)(); },
                                                   [weak](const bool&) {
                                                       if (weak) weak->toggleSolo();
                                                   },
                                                   settingsWatch(settings, t.setting)};
        tiles_ << new EffectTile(QString::fromUtf8(t.title), QString::fromLatin1(t.symbol),
                                 QString::fromUtf8(t.help), std::move(isOn), this);
        actions_.push_back(t.action);
    }
    tiles_ << new RecordTile(model, this);
    actions_.push_back(StageAction::record);
    tiles_ << new PrivacyTile(
        model,
        [defaults = context_.defaults, open = context_.openSettingsFromPanel] {
            // The settings window shows the tab stored here when it opens.
            defaults->set(QStringLiteral("settingsTab"), QStringLiteral("privacy"));
            if (open) open();
        },
        this);
    actions_.push_back(StageAction::pauseGuard);

    for (int start = 0; start < tiles_.size(); start += columns_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kSpacing);
        for (int i = start; i < std::min<int>(start + columns_, tiles_.size()); ++i)
            row->addWidget(tiles_[i], 1);
        rows_->addLayout(row);
    }
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setKeys(keys(actions_[std::size_t(i)]));
        connect(tiles_[i], &TileButton::lookChanged, this, &EffectTiles::lookChanged);
    }
}

QString EffectTiles::keys(StageAction action) const {
    const auto combo = context_.model.shortcuts().combo(action);
    return combo ? combo->displayText(context_.model.keyNames()) : QString();
}

TileButton* EffectTiles::tile(const QString& title) const {
    for (TileButton* t : tiles_) {
        if (auto* e = qobject_cast<EffectTile*>(t); e && e->title() == title) return t;
        if (qobject_cast<RecordTile*>(t) && title == QLatin1String("Record")) return t;
    }
    return nullptr;
}

void paintTileShadows(QPainter& p, const EffectTiles& tiles, const QWidget& on, const QRect& dirty) {
    constexpr double kBlur = 10;
    const QPointF offset(0, 4);
    QColor glow = Palette::brandOrange();
    glow.setAlphaF(0.3f);
    for (const TileButton* t : tiles.tiles()) {
        if (!t->lit() || !t->isVisible()) continue;
        const QRectF r(t->mapTo(&on, QPoint(0, 0)), QSizeF(t->size()));
        // Blurring is the cost here: only for shadows the repainted area touches (a slider
        // further down repaints this section too).
        const double reach = 3 * kBlur;
        if (!r.translated(offset).adjusted(-reach, -reach, reach, reach).intersects(dirty)) continue;
        paintShadow(p, roundedRect(r, TileButton::kRadius), glow, kBlur, offset);
    }
}

} // namespace vx
