#include "platform/media/QtAudioOutput.h"

#include "base/Async.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace vx {

namespace {

// What a playback's main-thread handle and its sink share. `alive` is read and written on the
// main thread only.
struct PlaybackShared {
    AudioOutput::FailureHandler onFailure;
    AudioOutput::ChangeHandler onDeviceChange;
    bool alive = true;
};

// The sink's side of the pull: hands it whatever the source gives.
class PcmDevice final : public QIODevice {
public:
    PcmDevice(std::shared_ptr<PcmSource> source, int channels)
        : source_(std::move(source)), channels_(channels) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (qint64(1) << 30) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const qint64 frameBytes = qint64(sizeof(qint16)) * channels_;
        const qint64 frames = maxlen / frameBytes;
        if (frames <= 0) return 0;
        return source_->read(reinterpret_cast<qint16*>(data), frames) * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<PcmSource> source_;
    int channels_;
};

// Lives on the output thread: the sink, its feed and the watch on the device list.
class SinkHost final : public QObject {
public:
    SinkHost(PcmFormat format, std::shared_ptr<PcmSource> source, std::shared_ptr<PlaybackShared> shared)
        : format_(format), source_(std::move(source)), shared_(std::move(shared)) {}
    ~SinkHost() override {
        // The sink lets go of its feed when it goes, so it must go first.
        delete sink_;
    }

    void start() {
        devices_ = new QMediaDevices(this);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return fail(QStringLiteral("No sound output is available."));
        deviceId_ = device.id();
        QAudioFormat fmt;
        fmt.setSampleRate(format_.sampleRate);
        fmt.setChannelCount(format_.channels);
        fmt.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(fmt))
            return fail(
                QStringLiteral("The sound output “%1” can't play this sound.").arg(device.description()));
        feed_ = new PcmDevice(source_, format_.channels);
        feed_->setParent(this);
        feed_->open(QIODevice::ReadOnly);
        sink_ = new QAudioSink(device, fmt, this);
        // Enough for a main thread hiccup, short enough that fades follow the clock closely.
        sink_->setBufferSize(int(format_.sampleRate * format_.channels * sizeof(qint16) / 8));
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state != QAudio::StoppedState) return;
            const QAudio::Error error = sink_->error();
            if (error == QAudio::OpenError)
                fail(QStringLiteral("The sound output couldn't be opened."));
            else if (error == QAudio::IOError || error == QAudio::FatalError)
                fail(QStringLiteral("The sound output stopped working."));
        });
        connect(devices_, &QMediaDevices::audioOutputsChanged, this, [this] {
            if (QMediaDevices::defaultAudioOutput().id() == deviceId_) return;
            onMain([shared = shared_] {
                if (shared->alive && shared->onDeviceChange) shared->onDeviceChange();
            });
        });
        sink_->start(feed_);
        if (sink_->error() == QAudio::OpenError) fail(QStringLiteral("The sound output couldn't be opened."));
    }

private:
    void fail(const QString& description) {
        onMain([shared = shared_, description] {
            if (shared->alive && shared->onFailure) shared->onFailure(MediaError(description));
        });
    }

    PcmFormat format_;
    std::shared_ptr<PcmSource> source_;
    std::shared_ptr<PlaybackShared> shared_;
    QMediaDevices* devices_ = nullptr;
    QByteArray deviceId_;
    PcmDevice* feed_ = nullptr;
    QAudioSink* sink_ = nullptr;
};

class QtPlayback final : public AudioPlayback {
public:
    QtPlayback(SinkHost* host, std::shared_ptr<PlaybackShared> shared)
        : host_(host), shared_(std::move(shared)) {}
    ~QtPlayback() override {
        shared_->alive = false;
        // Deleted on its own thread, after its start if that has not run yet.
        host_->deleteLater();
    }

private:
    SinkHost* host_;
    std::shared_ptr<PlaybackShared> shared_;
};

} // namespace

QtAudioOutput::QtAudioOutput() : thread_(std::make_unique<QThread>()) {
    thread_->setObjectName(QStringLiteral("velantrix.audio"));
    thread_->start();
}

QtAudioOutput::~QtAudioOutput() {
    thread_->quit();
    thread_->wait();
}

std::unique_ptr<AudioPlayback> QtAudioOutput::play(PcmFormat format, std::shared_ptr<PcmSource> source,
                                                   FailureHandler onFailure, ChangeHandler onDeviceChange) {
    auto shared = std::make_shared<PlaybackShared>();
    shared->onFailure = std::move(onFailure);
    shared->onDeviceChange = std::move(onDeviceChange);
    auto* host = new SinkHost(format, std::move(source), shared);
    host->moveToThread(thread_.get());
    QMetaObject::invokeMethod(
        host, [host] { host->start(); }, Qt::QueuedConnection);
    return std::make_unique<QtPlayback>(host, std::move(shared));
}

} // namespace vx
