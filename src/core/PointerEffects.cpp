#include "core/PointerEffects.h"

#include "base/LogCategories.h"
#include "base/Async.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "model/StageSettings.h"
#include "platform/KeyPositions.h"
#include "stage/CaptureEngine.h"
#include "stage/KeyWatcher.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace vx {

namespace {

constexpr int kShortcutModifiers =
    ModifierBit::shift | ModifierBit::control | ModifierBit::option | ModifierBit::command;

const QString kKeysRefused = QStringLiteral(
    "Showing shortcuts needs to listen to the keyboard, and this desktop session doesn't allow it.");

// Hands the application's left clicks and pointer moves on and lets them go on unchanged. The
// global monitor sees our own windows too, so while it listens this one stays quiet: one click,
// one set of rings.
class LocalPointerMonitor : public QObject {
public:
    LocalPointerMonitor(PointerEffects* effects, std::shared_ptr<PointerMonitor> global)
        : effects_(effects), global_(std::move(global)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Each press reaches the filter once per widget in the chain; only windows count.
        if (!watched->isWindowType()) return false;
        if (global_ && global_->isRunning()) return false;
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) effects_->mouseClicked();
        } else if (event->type() == QEvent::MouseMove) {
            effects_->mouseMoved();
        }
        return false;
    }

private:
    PointerEffects* effects_;
    std::shared_ptr<PointerMonitor> global_;
};

} // namespace

PointerEffects::PointerEffects(Host& host, const Platform& platform, StageSettings& settings,
                               const ShortcutStore& shortcuts, CaptureEngine& engine, KeyWatcher& keys)
    : host_(host), platform_(platform), settings_(settings), shortcuts_(shortcuts), engine_(engine),
      keys_(keys), inkOverlay_(platform), spotlightOverlay_(platform) {}

PointerEffects::~PointerEffects() = default;

bool PointerEffects::pointerEffectsOn() const {
    const StageSettings& s = settings_;
    return s.spotlightOn() || s.haloOn() || s.zoomOn() || s.drawOn();
}

std::optional<std::uint32_t> PointerEffects::currentWindowID() const {
    const auto& current = host_.current();
    if (const auto* w = current ? current->window() : nullptr) return w->windowID;
    return std::nullopt;
}

// --- the pointer ------------------------------------------------------------------------------------------

void PointerEffects::trackPointer() {
    const auto& current = host_.current();
    if (!current) return;
    // One read of the server: position, modifiers and the window under the pointer.
    const auto state = platform_.pointer->query();
    if (!state) return;
    const ScreenPoint p(state->position);
    const auto& sourceRect = host_.sourceRect();
    const bool free = !state->overOwnWindow;
    const bool overSource = free && sourceRect && sourceRect->holds(p);

    bool over = overSource;
    bool cursor = free;
    if (const auto* w = current->window()) {
        cursor = overSource && !host_.privacyVeiled() && isSourceFocused(w->windowID);
        over = cursor;
    }
    engine_.showCursor(cursor);
    placeSpotlightOverlay(over ? std::optional<ScreenPoint>(p) : std::nullopt);

    StageView* view = host_.stageView();
    if (!pointerEffectsOn() || !sourceRect || sourceRect->isEmpty() || !view) return;
    // Redrawn only when the pointer really moved on the picture.
    view->setPointer(over ? std::optional(pictureFraction(p, *sourceRect)) : std::nullopt);
    const bool controlAlone = (state->modifiers & kShortcutModifiers) == ModifierBit::control;
    // Any other modifier with Control moves the pointer without drawing and ends the stroke.
    const bool drawing = settings_.drawOn() && controlAlone && view->hasPicture();
    const auto at = view->pointer();
    stageInk().draw(drawing && at ? std::optional(at->qt()) : std::nullopt);
}

void PointerEffects::dropStagePointer() {
    if (StageView* view = host_.stageView()) view->setPointer(std::nullopt);
}

void PointerEffects::clear() {
    dropStagePointer();
    if (stageInk_) stageInk_->clear();
    hideOverlays();
}

bool PointerEffects::isSourceFocused(std::uint32_t windowID) {
    const double now = platform_.clock->now();
    if (focusCheck_ && focusCheck_->window == windowID && now - focusCheck_->at < 0.1)
        return focusCheck_->focused;
    bool focused = false;
    const auto front = platform_.workspace->frontmostApplication();
    if (front && front->pid != platform_.ownPid) {
        const auto frontWindow = platform_.windowList->frontWindow(front->pid, 200, 150);
        focused = frontWindow && (*frontWindow == windowID || host_.isCompanion(*frontWindow));
    }
    focusCheck_ = FocusCheck{windowID, focused, now};
    return focused;
}

void PointerEffects::placeSpotlightOverlay(std::optional<ScreenPoint> pointer) {
    SpotlightOverlay& overlay = spotlightOverlay_;
    const StageSettings& s = settings_;
    const auto& current = host_.current();
    const auto& sourceRect = host_.sourceRect();
    const bool shown = pointerEffectsOn() && s.spotlightOn() && s.spotlightOnScreen() && pointer && current &&
                       !current->isSample() && sourceRect && !sourceRect->isEmpty() && host_.sourceOnScreen();
    if (!shown) {
        if (overlay.window.visible) overlay.window.orderOut();
        return;
    }
    const ScreenRect rect = *sourceRect;
    const double radius = rect.height * s.spotlightRadius();
    const double reach = 1.35 * radius;
    if (overlay.window.frame != rect.qt()) overlay.window.frame = rect.qt();
    const LayerPoint p = layerPoint(*pointer, rect);
    const QRectF bounds(0, 0, rect.width, rect.height);
    const QRectF beam(p.x - reach, p.y - reach, 2 * reach, 2 * reach);
    withoutActions([&] {
        overlay.dimHost->setFrame(bounds);
        overlay.dimOutside->setFrame(bounds);
        overlay.dimHost->setOpacity(s.spotlightScreenDim());
        overlay.placeBeam(bounds, beam);
        if (radius != overlay.beamRadius) {
            overlay.beamRadius = radius;
            overlay.beamLayer->setContents(Spotlight::spotlightBeamImage(reach, overlay.window.backingScale));
        }
    });
    // Over a window it sits just above that window, so windows in front of it stay undimmed.
    if (const auto id = currentWindowID())
        overlay.window.orderAbove(*id);
    else
        overlay.window.orderInFront();
}

void PointerEffects::installEventMonitors() {
    if (localMonitor_) return;
    localMonitor_ = std::make_unique<LocalPointerMonitor>(this, platform_.pointer);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(localMonitor_.get());
    const auto& global = platform_.pointer;
    // The local monitor is the context: its end disconnects both.
    QObject::connect(global.get(), &PointerMonitor::leftButtonDown, localMonitor_.get(),
                     [this] { mouseClicked(); });
    QObject::connect(global.get(), &PointerMonitor::moved, localMonitor_.get(), [this] { mouseMoved(); });
    if (global->start()) return;
    // The main timer still tracks the pointer everywhere.
    qCWarning(lcPointer).noquote() << QStringLiteral("Velantrix: click rings follow clicks in Velantrix's own windows only");
}

void PointerEffects::mouseClicked() {
    const auto alive = lifetime_.token();
    onMain([this, alive] {
        if (!alive) return;
        if (StageView* view = host_.stageView()) view->rippleAtPointer();
    });
}

void PointerEffects::mouseMoved() {
    if (settings_.drawOn()) trackPointer();
}

// --- drawing and the overlays ----------------------------------------------------------------------------

InkCanvas& PointerEffects::stageInk() {
    StageView* view = host_.stageView();
    Q_ASSERT(view);
    if (!stageInk_ || stageInkView_ != view) {
        QPointer<StageView> shown = view;
        auto place = [shown](PicturePoint p) { return shown ? shown->viewPoint(p) : LayerPoint(p.x, p.y); };
        auto lineWidth = [shown] { return shown ? std::max(3.0, 0.007 * shown->bounds().height()) : 3.0; };
        stageInk_ = std::make_shared<InkCanvas>(view->drawHost(), place, lineWidth, platform_.clock);
        std::weak_ptr<InkCanvas> ink = stageInk_;
        view->onInkRelayout = [ink] {
            if (auto canvas = ink.lock()) canvas->relayout();
        };
        stageInkView_ = view;
    }
    return *stageInk_;
}

void PointerEffects::clearDrawing() {
    if (host_.stageView()) stageInk().clear();
}

void PointerEffects::updateOverlays() {
    InkOverlay& overlay = inkOverlay_;
    const auto& current = host_.current();
    const auto& sourceRect = host_.sourceRect();
    const bool drawing = settings_.drawOnScreen() && !overlay.ink()->strokes().empty() && current &&
                         sourceRect && host_.sourceOnScreen();
    if (drawing && current->isDisplay()) {
        overlay.update(*sourceRect, std::nullopt);
        return;
    }
    if (drawing && current->isWindow()) {
        const OverlayWindow& spot = spotlightOverlay_.window;
        overlay.update(*sourceRect, spot.visible ? spot.number : current->window()->windowID);
        return;
    }
    if (overlay.window.visible) overlay.window.orderOut();
}

void PointerEffects::hideOverlays() {
    for (OverlayWindow* w : {&spotlightOverlay_.window, &inkOverlay_.window})
        if (w->visible) w->orderOut();
}

bool PointerEffects::overlaysNeedExactFrame() {
    return !inkOverlay_.ink()->strokes().empty() || spotlightOverlay_.window.visible;
}

void PointerEffects::applyDrawing() {
    const StageSettings& s = settings_;
    // The canvas hands tool, colour and fading on to its mirror.
    InkCanvas& ink = stageInk();
    ink.setTool(s.drawTool());
    ink.setColor(haloColor(s.drawColor()));
    ink.setFadeAfter(s.drawFadeSeconds());
    ink.setTidiesShapes(s.drawTidy());
    if (!s.drawOnScreen())
        ink.setMirror(nullptr);
    else if (!ink.mirror())
        ink.setMirror(inkOverlay_.ink());
    if (!s.drawOn()) ink.draw(std::nullopt);
}

// --- keycaps ---------------------------------------------------------------------------------------------

void PointerEffects::showPressedKeys(int keyCode, int modifiers) {
    if (!settings_.keysOn() || !host_.current() || shortcuts_.suspended() ||
        shortcuts_.isBound(keyCode, modifiers))
        return;
    const QString text = KeyCombo{keyCode, modifiers}.displayText(platform_.keyNames.get());
    const double now = platform_.clock->now();
    // Counted from the previous press of the same combination, so a quick series keeps counting.
    const int count =
        lastKeys_ && lastKeys_->text == text && now - lastKeys_->at < 1.4 ? lastKeys_->count + 1 : 1;
    lastKeys_ = LastKeys{text, count, now};
    if (StageView* view = host_.stageView())
        view->showKeys(count < 2 ? text : text + QStringLiteral(" \u00d7") + QString::number(count));
}

void PointerEffects::applyKeycaps() {
    host_.setKeysAllowed(platform_.permissions->inputMonitoringAllowed());
    const bool on = settings_.keysOn();
    if (on && !keys_.isWatching()) {
        if (!keys_.start() && settings_.keysOn()) host_.setErrorMessage(kKeysRefused);
    }
    if (!on && keys_.isWatching()) keys_.stop();
    if (!on)
        if (StageView* view = host_.stageView()) view->hideKeycaps();
}

// Said as a refusal at the start says it; the next apply tries again.
void PointerEffects::keysRefused() {
    if (settings_.keysOn()) host_.setErrorMessage(kKeysRefused);
}

} // namespace vx
