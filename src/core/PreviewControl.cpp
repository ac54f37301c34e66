#include "core/PreviewControl.h"

#include "base/Async.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"

#include <QPointer>

namespace vx {

PreviewControl::PreviewControl(Host& host, const Platform& platform)
    : host_(host), platform_(platform), layer_(Layer::make()) {}

StagePreview& PreviewControl::preview() {
    if (!preview_) {
        preview_ = std::make_unique<StagePreview>(layer_, platform_.clock,
                                                  platform_.makeQueue(QStringLiteral("velantrix.preview")));
        preview_->onStop = [this, alive = lifetime_.token()] {
            if (alive) streamStopped();
        };
    }
    return *preview_;
}

void PreviewControl::start() {
    layer_->setContentsGravity(ContentsGravity::resizeAspect);
    layer_->setBackgroundColor(Qt::black);
}

void PreviewControl::viewShown(bool shown) {
    viewsShown_ = shown ? viewsShown_ + 1 : std::max(0, viewsShown_ - 1);
    update();
}

void PreviewControl::update() {
    StageWindowController* stage = host_.stage();
    if (!stage) return;
    if (viewsShown_ > 0 && host_.hasScreenAccess()) {
        // The preview copies the picture the stage window paints.
        PreviewTarget target{stage->window, [view = QPointer<StageView>(stage->view)] {
                                 return view ? view->compositor().latest() : QImage();
                             }};
        spawn(preview().startPreview(std::move(target)), "preview start");
    } else {
        spawn(preview().stopPreview(), "preview stop");
    }
}

void PreviewControl::streamStopped() {
    platform_.clock->schedule(2.0, [this, alive = lifetime_.token()] {
        if (alive) update();
    });
}

QCoro::Task<> PreviewControl::restart() {
    const auto alive = lifetime_.token();
    co_await preview().stopPreview();
    if (alive) update();
}

void PreviewControl::stageResized() {
    if (preview_ && preview_->isRunning() && preview_->window()) preview_->reconfigure();
}

} // namespace vx
