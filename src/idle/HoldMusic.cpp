#include "idle/HoldMusic.h"

#include "idle/LoopingPcm.h"
#include "base/Async.h"
#include "platform/Platform.h"
#include "base/TraceLog.h"

#include <QFileInfo>
#include <algorithm>

namespace vx {

namespace {
constexpr double kChangeFade = 0.4;
constexpr std::size_t kCacheSize = 2;
} // namespace

HoldMusic::HoldMusic(const Platform& platform)
    : clock_(platform.clock), output_(platform.audioOutput), decoder_(platform.soundDecoder),
      decoding_(platform.makeQueue ? platform.makeQueue(QStringLiteral("velantrix.music")) : nullptr),
      fade_(clock_) {}

HoldMusic::~HoldMusic() {
    alive_.reset();
    playback_.reset();
}

void HoldMusic::play(const QString& file, double fade) {
    if (!output_ || !decoder_ || !decoding_)
        throw MusicError(QStringLiteral("No sound output is available."));
    if (sounding_ == file) {
        // Back to the track that sounds: a fade-out, or a change away from it, is called off.
        isPlaying = true;
        dropPending();
        ramp(volume * volume, fade / 2, {});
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
    url = file;
    if (sounding_) fadeOutForChange();
    load(file);
    try {
        startPendingWhenReady();
    } catch (const MediaError&) {
        stopNow();
        isPlaying = false;
        throw;
    }
}

void HoldMusic::load(const QString& file) {
    if (cached(file) || inFlight_.count(file)) return;
    inFlight_.insert(file);
    std::weak_ptr<bool> alive = alive_;
    decoding_->post([this, alive, file, decoder = decoder_] {
        std::shared_ptr<const PcmBuffer> pcm;
        QString error;
        try {
            pcm = decoder->decode(file, kFormat, kMostSeconds);
        } catch (const MediaError& e) {
            error = e.description();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        onMain([this, alive, file, pcm, error] {
            if (!alive.expired()) decoded(file, pcm, error);
        });
    });
}

void HoldMusic::decoded(const QString& file, std::shared_ptr<const PcmBuffer> pcm, const QString& error) {
    inFlight_.erase(file);
    if (!pcm) {
        if (pending_ != file) return;
        if (isPlaying) {
            fail(error);
        } else {
            pending_.reset();
            url = sounding_;
        }
        return;
    }
    if (pcm->truncated)
        logLine(QStringLiteral("Velantrix: hold music “%1” is long; only its first %2 minutes loop")
                    .arg(QFileInfo(file).fileName())
                    .arg(int(kMostSeconds / 60)));
    remember(file, std::move(pcm));
    startPendingOrFail();
}

std::shared_ptr<const PcmBuffer> HoldMusic::cached(const QString& file) const {
    for (const auto& [name, pcm] : cache_)
        if (name == file) return pcm;
    return nullptr;
}

void HoldMusic::remember(const QString& file, std::shared_ptr<const PcmBuffer> pcm) {
    std::erase_if(cache_, [&](const auto& entry) { return entry.first == file; });
    cache_.emplace_front(file, std::move(pcm));
    // Keep what sounds and what is pending; beyond that, the most recent.
    for (auto it = cache_.end(); cache_.size() > kCacheSize && it != cache_.begin();) {
        --it;
        if (it->first != sounding_ && it->first != pending_) it = cache_.erase(it);
    }
}

void HoldMusic::startPendingWhenReady() {
    if (!isPlaying || !pending_ || (sounding_ && !changeFaded_)) return;
    auto pcm = cached(*pending_);
    if (!pcm) return;
    startFile(*pending_, std::move(pcm), pendingFade_);
}

void HoldMusic::startPendingOrFail() {
    try {
        startPendingWhenReady();
    } catch (const MediaError& e) {
        fail(e.description());
    }
}

void HoldMusic::startFile(const QString& file, std::shared_ptr<const PcmBuffer> pcm, double fade) {
    const int generation = ++generation_;
    playback_.reset();
    source_.reset();
    sounding_.reset();
    changing_ = changeFaded_ = false;
    setLevel(0);
    auto source = std::make_shared<LoopingPcm>(pcm);
    std::weak_ptr<bool> alive = alive_;
    playback_ = output_->play(
        pcm->format, source,
        [this, alive, generation](const MediaError& e) {
            if (!alive.expired()) outputFailed(generation, e.description());
        },
        [this, alive, generation] {
            if (!alive.expired() && generation == generation_) restartAfterConfigurationChange();
        });
    source_ = std::move(source);
    sounding_ = file;
    pending_.reset();
    url = file;
    ramp(volume * volume, fade, {});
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
    changing_ = changeFaded_ = false;
    url = sounding_;
}

void HoldMusic::ramp(double target, double duration, std::function<void()> completion) {
    fade_.stop();
    rampCompletion_ = {};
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
    setLevel(rampFrom_ + (rampTo_ - rampFrom_) * s);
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
    if (isPlaying && sounding_ && !pending_ && !fading()) setLevel(volume * volume);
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
    changing_ = changeFaded_ = false;
    url = sounding_;
    if (sounding_)
        ramp(0, kChangeFade, [this] { stopPlayback(); });
    else
        stopNow();
    if (onFailure)
        onFailure(description);
    else
        logLine(QStringLiteral("Velantrix: hold music failed: ") + description);
}

} // namespace vx
