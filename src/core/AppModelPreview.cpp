// When the control panel's live preview runs, and whether the stage window can be seen at all.
#include "core/AppModel.h"

#include "stage/StageView.h"
#include "stage/StageWindowController.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace vx {

namespace {

// Shown, not minimised, mapped and at least partly on some screen. A window on another virtual
// desktop is unmapped by the window manager, so it counts as not exposed.
bool inSight(const QWidget& window) {
    if (!window.isVisible() || window.isMinimized()) return false;
    if (const QWindow* handle = window.windowHandle()) {
        const QWindow::Visibility v = handle->visibility();
        if (v == QWindow::Hidden || v == QWindow::Minimized || !handle->isExposed()) return false;
    }
    const QRect frame = window.frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(frame)) return true;
    return false;
}

} // namespace

StagePreview& AppModel::preview() {
    if (!preview_)
        preview_ = std::make_unique<StagePreview>(previewLayer_, platform_.clock,
                                                  platform_.makeQueue(QStringLiteral("velantrix.preview")));
    return *preview_;
}

void AppModel::previewViewShown(bool shown) {
    previewsShown_ = shown ? previewsShown_ + 1 : std::max(0, previewsShown_ - 1);
    updatePreview();
}

void AppModel::updatePreview() {
    if (!started_ || !stage_) return;
    if (previewsShown_ > 0 && hasScreenAccess_) {
        // The preview copies the picture the stage window paints.
        PreviewTarget target{stage_->window, [view = QPointer<StageView>(stage_->view)] {
                                 return view ? view->compositor().latest() : QImage();
                             }};
        spawn(preview().startPreview(std::move(target)), "preview start");
    } else {
        spawn(preview().stopPreview(), "preview stop");
    }
}

void AppModel::checkStageOutOfSight(bool closing) {
    if (!stage_) return;
    const bool out = closing || !inSight(*stage_->window);
    // Going out of sight only raises the notice; coming back starts the preview afresh.
    if (assign(Property::stageOutOfSight, stageOutOfSight_, out) && !out)
        spawn(restartPreview(), "preview restart");
}

void AppModel::previewStopped() {
    const auto alive = lifetime_.token();
    platform_.clock->schedule(2.0, [this, alive] {
        if (alive) updatePreview();
    });
}

QCoro::Task<> AppModel::restartPreview() {
    const auto alive = lifetime_.token();
    co_await preview().stopPreview();
    if (alive) updatePreview();
}

} // namespace vx
