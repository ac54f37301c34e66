#include "stage/camera/CameraController.h"
#include "base/Async.h"
#include "base/OffMain.h"
#include "platform/Platform.h"
#include "stage/layers/Transaction.h"

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QThread>
#include <coroutine>

namespace vx {

namespace {

QString describe(CameraError::Kind kind) {
    // No per-application camera switch exists here: the system refuses the device itself.
    if (kind == CameraError::Kind::denied)
        return QStringLiteral("Camera access is off. Make sure your account may use the camera "
                              "(on most systems, by being in the video group).");
    return QStringLiteral("No camera found.");
}

// The platform's failure as the presenter hears of it. Failures with no case of their own keep the
// system's words.
[[noreturn]] void rethrow(const CameraFailure& failure) {
    switch (failure.code()) {
    case CameraFailure::Code::gone:
        throw CameraError(CameraError::Kind::noCamera);
    case CameraFailure::Code::denied:
        throw CameraError(CameraError::Kind::denied);
    case CameraFailure::Code::busy:
        throw CameraError(CameraError::Kind::denied,
                          QStringLiteral("The camera is in use by another app. Close it there, then turn the "
                                         "camera on again."));
    case CameraFailure::Code::failed:
        break;
    }
    throw failure;
}

// Waits for a camera service's answer, which comes on the main thread, later or at once. An answer
// given at once does not suspend, so nothing resumes the coroutine from inside the question.
class ServiceAnswer {
public:
    using Ask = std::function<void(std::function<void(bool)>)>;
    explicit ServiceAnswer(Ask ask) : ask_(std::move(ask)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
        auto state = state_;
        ask_([state, h](bool value) {
            state->value = value;
            state->answered = true;
            if (state->waiting) h.resume();
        });
        state->waiting = !state->answered;
        return state->waiting;
    }
    bool await_resume() const noexcept { return state_->value; }

private:
    struct State {
        bool value = false;
        bool answered = false;
        bool waiting = false;
    };
    Ask ask_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace

CameraError::CameraError(Kind kind) : CameraError(kind, describe(kind)) {}

CameraError::CameraError(Kind kind, const QString& description) : DescribedError(description), kind_(kind) {}

CameraController::CameraController(const Platform& platform)
    : previewLayer(Layer::make()), processedLayer(Layer::make()), cameras_(platform.camera) {
    previewLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    processedLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    queue_ = platform.makeQueue(QStringLiteral("velantrix.camera"));
    faceQueue_ = platform.makeQueue(QStringLiteral("velantrix.face"));
    analyser_ = platform.vision->makeAnalyser(); // none where nothing can analyse
    session_ = cameras_->makeSession([this](CameraFrame frame) { frameArrived(std::move(frame)); },
                                     [this](const CameraFailure& failure) { cameraFailed(failure); });
}

// The order matters: no job may outlive what it uses, and no frame may arrive once the queue that
// takes it is gone.
CameraController::~CameraController() {
    lifetime_.end();
    if (session_) session_->cancelStart();
    queue_.reset();
    session_.reset();
    faceQueue_.reset();
}

void CameraController::toMain(std::function<void()> fn) const {
    onMain([alive = aliveToken_, fn = std::move(fn)] {
        if (alive) fn();
    });
}

// --- switches ------------------------------------------------------------------------------------------

CameraController::Switches CameraController::switches() const {
    std::lock_guard g(lock_);
    return {backgroundMode_, mirrored_, tracksFace_, generation_};
}

bool CameraController::mirrored() const {
    std::lock_guard g(lock_);
    return mirrored_;
}

void CameraController::setMirrored(bool on) {
    {
        std::lock_guard g(lock_);
        if (mirrored_ != on) ++generation_;
        mirrored_ = on;
    }
    if (connected_) applyMirroring();
}

// The processed picture is mirrored by the analysis; the live one by its layer, which costs nothing.
void CameraController::applyMirroring() {
    QMatrix4x4 flip;
    if (mirrored()) flip.scale(-1, 1, 1);
    withoutActions([&] { previewLayer->setTransform(flip); });
}

bool CameraController::tracksFace() const {
    std::lock_guard g(lock_);
    return tracksFace_;
}

void CameraController::setTracksFace(bool on) {
    std::lock_guard g(lock_);
    tracksFace_ = on;
}

StageSettingsTypes::CameraBackground CameraController::backgroundMode() const {
    std::lock_guard g(lock_);
    return backgroundMode_;
}

void CameraController::setBackgroundMode(Background mode) {
    std::lock_guard g(lock_);
    if (backgroundMode_ != mode) ++generation_;
    backgroundMode_ = mode;
}

// --- session -------------------------------------------------------------------------------------------

QCoro::Task<> CameraController::start(QString deviceID) {
    const auto alive = lifetime_.token();
    switch (cameras_->access()) {
    case CameraAccess::authorized:
        break;
    case CameraAccess::notDetermined: {
        ServiceAnswer answer([cameras = cameras_](auto done) { cameras->requestAccess(std::move(done)); });
        const bool granted = co_await answer;
        if (!alive) co_return;
        if (!granted) throw CameraError(CameraError::Kind::denied);
        break;
    }
    case CameraAccess::denied:
    case CameraAccess::restricted:
        throw CameraError(CameraError::Kind::denied);
    }

    ServiceAnswer listed([cameras = cameras_](auto done) { cameras->whenListed([done] { done(true); }); });
    co_await listed;
    if (!alive) co_return;
    // A stored camera that is gone falls back to the default one without a word.
    const QList<CameraInfo> devices = cameras_->devices();
    const bool present =
        std::any_of(devices.begin(), devices.end(), [&](const CameraInfo& d) { return d.id == deviceID; });
    const QString device = !deviceID.isEmpty() && present ? deviceID : cameras_->defaultDevice();
    if (device.isEmpty()) throw CameraError(CameraError::Kind::noCamera);

    auto configure = offMain([this](std::function<void()> job) { queue_->post(std::move(job)); },
                             [this, device] { return configureSession(device); });
    const Configured configured = co_await configure;
    if (!alive) co_return;
    connected_ = true;
    previewOn_ = true;
    applyMirroring();
    const QSize size = configured.newCameraSize;
    if (size.width() > 0 && size.height() > 0 && onAspect) onAspect(double(size.width()) / size.height());
}

// On "velantrix.camera". Starting blocks this queue until the camera delivers.
CameraController::Configured CameraController::configureSession(const QString& deviceID) {
    Configured result;
    try {
        if (currentDeviceID_ != deviceID) {
            // The old input goes first: a session holds one camera.
            dropInput();
            if (!session_->addInput(deviceID)) {
                // Nothing half set up stays behind, and the next start tries the camera afresh.
                dropInput();
                throw CameraFailure(
                    CameraFailure::Code::failed,
                    QStringLiteral("Couldn't use that camera. Try again, or choose another camera."));
            }
            result.newCameraSize = session_->frameSize();
            currentDeviceID_ = deviceID;
        }
        if (!session_->isRunning()) session_->startRunning();
    } catch (const CameraFailure& failure) {
        // A camera that would not start is set up again next time.
        if (currentDeviceID_ == deviceID && !session_->isRunning()) dropInput();
        rethrow(failure);
    }
    return result;
}

void CameraController::dropInput() {
    if (!session_->inputDevice().isEmpty()) session_->removeInput();
    currentDeviceID_.reset();
}

void CameraController::stop() {
    previewOn_ = false;
    withoutActions([&] { previewLayer->setContents(QImage()); });
    queue_->post([this] {
        if (session_ && session_->isRunning()) session_->stopRunning();
        clearProcessed();
    });
}

void CameraController::clearProcessed() {
    auto clear = [this] { withoutActions([&] { processedLayer->setContents(QImage()); }); };
    if (QThread::currentThread() == qApp->thread())
        clear();
    else
        toMain(clear);
}

QList<CameraController::Device> CameraController::availableCameras() const {
    QList<Device> list;
    for (const CameraInfo& d : cameras_->devices())
        list << Device{d.id, d.name};
    return list;
}

// A backend thread: the session is cleaned up on its queue, then the owner hears of it.
void CameraController::cameraFailed(const CameraFailure& failure) {
    toMain([this, failure] { cameraLost(failure); });
}

void CameraController::cameraLost(const CameraFailure& failure) {
    previewOn_ = false;
    withoutActions([&] {
        previewLayer->setContents(QImage());
        processedLayer->setContents(QImage());
    });
    queue_->post([this] {
        if (session_->isRunning()) session_->stopRunning();
        dropInput();
    });
    if (!onError) return;
    try {
        rethrow(failure);
    } catch (const CameraError& e) {
        onError(e);
    } catch (const CameraFailure& e) {
        onError(CameraError(CameraError::Kind::noCamera,
                            QStringLiteral("The camera stopped: %1").arg(e.description())));
    }
}

// --- frames --------------------------------------------------------------------------------------------

// A backend thread. Only the newest frame waits for the main thread and for the analysis.
void CameraController::frameArrived(CameraFrame frame) {
    if (previewSlot_.put(frame)) toMain([this] { showPreview(); });
    const Switches s = switches();
    if (s.mode == Background::off && !s.tracksFace) return;
    if (analysisSlot_.put(std::move(frame))) faceQueue_->post([this] { analyseNext(); });
}

void CameraController::showPreview() {
    std::optional<CameraFrame> frame = previewSlot_.take();
    if (!frame || !previewOn_) return;
    withoutActions([&] { previewLayer->setContents(frame->image); });
}

} // namespace vx
