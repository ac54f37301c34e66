#include "idle/HoldMusic.h"
#include "base/LogCategories.h"

#include "idle/LoopingPcm.h"
#include "base/Async.h"
#include "platform/Platform.h"
#include "base/TraceLog.h"

#include <QFileInfo>
#include <algorithm>

namespace vx {

namespace {
constexpr double kChangeFade = 0.4;
} // namespace

HoldMusic::HoldMusic(const Platform& platform)
    : clock_(platform.clock), output_(platform.audioOutput), decoder_(platform.soundDecoder),
      decoding_(platform.makeQueue ? platform.makeQueue(QStringLiteral("velantrix.music")) : nullptr),
      feed_(std::make_shared<DecodeQueue>(decoding_.get())), fade_(clock_) {}

HoldMusic::~HoldMusic() {
    lifetime_.end();
    playback_.reset();
    // An output that still pulls the track until it goes asks nothing of a queue that is gone.
    feed_->close();
}

double HoldMusic::bufferedSeconds() const {
    return source_ ? double(source_->buffered()) / source_->format().sampleRate : 0;
}

void HoldMusic::play(const QString& file, double fade) {
    if (!decoding_) throw MusicError(QStringLiteral("No sound output is available."));
    if (sounding_ == file) {
        // Back to the track that sounds: a fade-out, or a change away from it, is called off.
        isPlaying = true;
        dropPending();
        fadeIn(fade / 2);
        return;
    }
    if (pending_ == file) {
        // A change to this track is under way; only a fade-out asked since then must give way.
        isPlaying = true;
        pendingFade_ = fade;
        if (sounding_ && !changing_ && !changeFaded_) fadeOutForChange();
        startPendingOrFail();
        return;
    }
    if (!QFileInfo(file).isFile())
        throw MusicError(QStringLiteral("The file “%1” couldn't be opened because there is no such file.")
                             .arg(QFileInfo(file).fileName()));
    isPlaying = true;
    pending_ = file;
    pendingFade_ = fade;
    prepared_.reset();
    url = file;
    if (sounding_) fadeOutForChange();
    load(file);
}

// Opens the track and decodes its first seconds off the main thread.
void HoldMusic::load(const QString& file) {
    if (inFlight_.count(file)) return;
    inFlight_.insert(file);
    const auto alive = lifetime_.token();
    auto source = std::make_shared<LoopingPcm>(decoder_, file, kFormat, kAheadSeconds, feed_);
    decoding_->post([this, alive, file, source] {
        QString error;
        try {
            source->prime();
        } catch (const MediaError& e) {
            error = e.description();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        onMain([this, alive, file, source, error] {
            if (alive) loaded(file, error.isEmpty() ? source : nullptr, error);
        });
    });
}

void HoldMusic::loaded(const QString& file, std::shared_ptr<LoopingPcm> source, const QString& error) {
    inFlight_.erase(file);
    if (!source) {
        if (pending_ != file) return;
        if (isPlaying) {
            fail(error);
        } else {
            pending_.reset();
            url = sounding_;
        }
        return;
    }
    // A track no longer wanted is dropped; asked for again, it is opened afresh.
    if (pending_ != file) return;
    prepared_.emplace(file, std::move(source));
    startPendingOrFail();
}

void HoldMusic::startPendingWhenReady() {
    if (!isPlaying || !pending_ || (sounding_ && !changeFaded_)) return;
    if (!prepared_ || prepared_->first != *pending_) return;
    std::shared_ptr<LoopingPcm> source = std::move(prepared_->second);
    prepared_.reset();
    startFile(*pending_, std::move(source), pendingFade_);
}

void HoldMusic::startPendingOrFail() {
    try {
        startPendingWhenReady();
    } catch (const MediaError& e) {
        fail(e.description());
    }
}

void HoldMusic::startFile(const QString& file, std::shared_ptr<LoopingPcm> source, double fade) {
    const int generation = ++generation_;
    playback_.reset();
    source_.reset();
    sounding_.reset();
    changing_ = changeFaded_ = false;
    setLevel(0);
    const auto alive = lifetime_.token();
    playback_ = output_->play(
        source->format(), source,
        [this, alive, generation](const MediaError& e) {
            if (alive) outputFailed(generation, e.description());
        },
        [this, alive, generation] {
            if (alive && generation == generation_) restartAfterConfigurationChange();
        });
    source_ = std::move(source);
    sounding_ = file;
    pending_.reset();
    url = file;
    fadeIn(fade);
}

void HoldMusic::fadeOutForChange() {
    ramp(0, kChangeFade, [this] {
        changing_ = false;
        changeFaded_ = true;
        startPendingOrFail();
    });
    changing_ = true;
}

void HoldMusic::dropPending() {
    pending_.reset();
    prepared_.reset();
    changing_ = changeFaded_ = false;
    url = sounding_;
}

void HoldMusic::fadeIn(double duration) {
    ramp(volume * volume, duration, {});
    rampFollowsVolume_ = true;
}

void HoldMusic::ramp(double target, double duration, std::function<void()> completion) {
    fade_.stop();
    rampCompletion_ = {};
    rampFollowsVolume_ = false;
    rampDone_ = rampNow_ = 0;
    changing_ = false;
    if (duration <= 0) {
        setLevel(target);
        if (completion) completion();
        return;
    }
    rampFrom_ = level_;
    rampTo_ = target;
    rampBegan_ = clock_->now();
    rampDuration_ = duration;
    rampCompletion_ = std::move(completion);
    fade_.start(1.0 / 30, true, [this] { rampStep(); });
}

void HoldMusic::rampStep() {
    const double a = std::min(1.0, (clock_->now() - rampBegan_) / rampDuration_);
    const double s = a * a * (3 - 2 * a);
    // After a new target the rest of the curve leads from where the level was then.
    setLevel(rampFrom_ + (rampTo_ - rampFrom_) * (s - rampDone_) / (1 - rampDone_));
    rampNow_ = s;
    if (a < 1) return;
    fade_.stop();
    auto completion = std::exchange(rampCompletion_, {});
    if (completion) completion();
}

void HoldMusic::setLevel(double level) {
    level_ = level;
    if (source_) source_->setGain(float(level));
}

void HoldMusic::applyVolume() {
    if (!isPlaying || !sounding_ || pending_) return;
    if (!fading()) {
        setLevel(volume * volume);
        return;
    }
    if (!rampFollowsVolume_) return;
    // A fade-in heads for the new level instead, from the level it has reached, and still ends
    // when it would have.
    rampFrom_ = level_;
    rampTo_ = volume * volume;
    rampDone_ = rampNow_;
}

void HoldMusic::stopPlayback() {
    if (isPlaying) return;
    stopNow();
}

void HoldMusic::stopNow() {
    ++generation_;
    fade_.stop();
    rampCompletion_ = {};
    playback_.reset();
    source_.reset();
    sounding_.reset();
    pending_.reset();
    prepared_.reset();
    changing_ = changeFaded_ = false;
    url.reset();
    level_ = 0;
}

void HoldMusic::restartAfterConfigurationChange() {
    if (!isPlaying || !url) return;
    const QString track = *url;
    stopNow();
    try {
        play(track, 0.5);
    } catch (const MusicError& e) {
        fail(e.description());
    }
}

void HoldMusic::outputFailed(int generation, const QString& description) {
    if (generation != generation_) return;
    ++generation_;
    playback_.reset();
    source_.reset();
    sounding_.reset();
    fail(description);
}

void HoldMusic::fail(const QString& description) {
    isPlaying = false;
    pending_.reset();
    prepared_.reset();
    changing_ = changeFaded_ = false;
    url = sounding_;
    if (sounding_)
        ramp(0, kChangeFade, [this] { stopPlayback(); });
    else
        stopNow();
    if (onFailure)
        onFailure(description);
    else
        qCWarning(lcIdle).noquote() << QStringLiteral("Velantrix: hold music failed: ") + description;
}

} // namespace vx
