#include "recording/StageRecorder.h"
#include "base/LogCategories.h"
#include "recording/MovieFiles.h"
#include "recording/StageRecorderLive.h"

#include "base/OffMain.h"
#include "base/TraceLog.h"

namespace vx {

namespace {
constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;
// Frames on their way to the writer; more are dropped rather than held (each is a whole stage
// picture, and the writer keeps one more waiting of its own).
constexpr int kFramesWaiting = 1;
// A frame tick may come a little before its slot (timers round to whole milliseconds): this much of
// a slot early still counts as in it.
constexpr double kEarlySlot = 0.1;

ComputerSound computerSound(const SoundChoice& sound) {
    switch (sound.kind) {
    case SoundChoice::Kind::allSound:
        return {};
    case SoundChoice::Kind::application:
        if (sound.application && sound.application->pid > 0)
            return {ComputerSound::Kind::application, sound.application->pid};
        break;
    case SoundChoice::Kind::noApplication:
        break;
    }
    return {ComputerSound::Kind::application, std::nullopt};
}
} // namespace

RecorderError RecorderError::cannotWrite(const QString& reason) {
    return RecorderError(Code::cannotWrite, QStringLiteral("Couldn't start the recording: ") + reason);
}

RecorderError RecorderError::noStage() {
    return RecorderError(Code::noStage, QStringLiteral("Couldn't find the stage window to record."));
}

RecorderError RecorderError::microphoneDenied() {
    return RecorderError(
        Code::microphoneDenied,
        QStringLiteral("Microphone access is off. Allow Velantrix to use the microphone in your "
                       "desktop's privacy or sound settings, or switch off \"Record my "
                       "microphone\" in Velantrix's settings."));
}

StageRecorder::StageRecorder(const Platform& platform, QString temporaryRoot)
    : clock_(platform.clock), audio_(platform.audioInput), movies_(platform.movies),
      live_(std::make_unique<Live>()), queue_(platform.makeQueue(QStringLiteral("velantrix.recorder"))) {
    folders_.kept = platform.paths->recordingsFolder();
    if (temporaryRoot.isEmpty()) temporaryRoot = platform.paths->temporaryFolder();
    folders_.temporaryRoot = temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot;
}

StageRecorder::~StageRecorder() {
    // The sound streams stop before the queue they feed; a movie still being written keeps
    // what it has (the writer closes it), and its take waits for the next launch.
    accepting_ = false;
    queue_->post([this] {
        live_->microphone.reset();
        live_->sound.reset();
        live_->writer.reset();
        live_->take.reset();
    });
    queue_->drain();
}

std::function<void(std::function<void()>)> StageRecorder::onQueue() {
    return [this](std::function<void()> job) { queue_->post(std::move(job)); };
}

QSize StageRecorder::pictureSize(QSizeF points, double scale) {
    double w = points.width() * scale;
    double h = points.height() * scale;
    int width = 0;
    if (w > 1920) {
        h = h * 1920 / w;
        width = 1920;
    } else {
        width = 2 * int(std::round(w / 2));
    }
    const int height = 2 * int(std::round(h / 2));
    return {std::max(2, width), std::max(2, height)};
}

QCoro::Task<std::optional<QString>> StageRecorder::start(QSizeF stageSize, double scale, bool recordVoice,
                                                         QString microphoneID, bool recordSound, Sound sound,
                                                         int frameRate) {
    if (stageSize.isEmpty() || !(scale > 0)) throw RecorderError::noStage();
    const QSize size = pictureSize(stageSize, scale);
    frameRate = std::max(1, frameRate);
    const auto alive = lifetime_.token();
    auto op = offMain(onQueue(), [this, size, recordVoice, microphoneID, recordSound, sound, frameRate] {
        return open(size, recordVoice, microphoneID, recordSound, sound, frameRate);
    });
    std::optional<QString> note = co_await op;
    if (!alive) co_return std::nullopt;
    frameRate_ = frameRate;
    origin_.reset();
    lastSlot_.reset();
    accepting_ = true;
    co_return note;
}

std::unique_ptr<AudioStream> StageRecorder::openMicrophone(const QString& id) {
    try {
        return audio_->openMicrophone(
            id, kSoundRate, kSoundChannels, deliverTo(Source::voice),
            [](const AudioInputError& e) { qCWarning(lcRecording).noquote() << e.description(); });
    } catch (const AudioInputError& e) {
        // A chosen microphone that is gone gives way to the default one.
        if (e.code() == AudioInputError::Code::NoDevice && !id.isEmpty()) return openMicrophone({});
        throw;
    }
}

AudioInput::ChunkHandler StageRecorder::deliverTo(Source source) {
    return [this, source](AudioChunk chunk) {
        queue_->post([this, source, chunk = std::move(chunk)] { appendAudio(source, chunk); });
    };
}

std::optional<QString> StageRecorder::open(QSize size, bool recordVoice, const QString& microphoneID,
                                           bool recordSound, const Sound& sound, int frameRate) {
    // Sources that can't be opened are left out, said only when no sound server answered; a refused
    // microphone stops the start.
    std::unique_ptr<AudioStream> microphone, computer;
    std::optional<QString> noServer; // why the sound server couldn't be reached
    const auto leftOut = [&noServer](const QString& what, const AudioInputError& e) {
        qCWarning(lcRecording).noquote() << QStringLiteral("Velantrix: recording without ") + what +
                                                QStringLiteral(": ") + e.description();
        if (e.code() == AudioInputError::Code::NoServer) noServer = e.description();
    };
    if (recordVoice) {
        try {
            microphone = openMicrophone(microphoneID);
        } catch (const AudioInputError& e) {
            if (e.code() == AudioInputError::Code::Denied) throw RecorderError::microphoneDenied();
            leftOut(QStringLiteral("the microphone"), e);
        }
    }
    if (recordSound) {
        try {
            computer = audio_->openComputerSound(
                computerSound(sound), kSoundRate, kSoundChannels, deliverTo(Source::sound),
                [](const AudioInputError& e) { qCWarning(lcRecording).noquote() << e.description(); });
        } catch (const AudioInputError& e) {
            leftOut(QStringLiteral("the computer's sound"), e);
        }
    }
    int tracks = 0;
    const int voiceTrack = microphone ? tracks++ : -1;
    const int soundTrack = computer ? tracks++ : -1;
    std::shared_ptr<Take> take = Take::begin(takesFolder(), clock_->wallNow());
    std::unique_ptr<MovieWriter> writer;
    try {
        writer = movies_->createWriter(take->liveMovie(), {size, frameRate, bitRate(size), tracks});
    } catch (const MovieError& e) {
        take->discard();
        throw RecorderError::cannotWrite(e.description());
    }
    Live& l = *live_;
    l.take = std::move(take);
    l.writer = std::move(writer);
    l.voiceTrack = voiceTrack;
    l.soundTrack = soundTrack;
    l.microphone = std::move(microphone);
    l.sound = std::move(computer);
    l.chapters.clear();
    l.startPTS.reset();
    l.begun = false;
    l.failed = false;
    // A take that looks like any other but is silent because no sound server answered.
    if (noServer && !l.microphone && !l.sound)
        return QStringLiteral("This recording has no sound: ") + *noServer;
    return std::nullopt;
}

qint64 StageRecorder::slotAt(double at) const {
    return qint64(std::floor((at - *origin_) * frameRate_ + kEarlySlot));
}

void StageRecorder::appendFrame(const QImage& frame, double at) {
    if (!accepting_) return;
    if (!origin_) origin_ = at;
    // The picture is stamped with its slot's time, so a tick's lag moves no frame and the take
    // keeps its rate exactly.
    const qint64 slot = slotAt(at);
    if (lastSlot_ && slot <= *lastSlot_) return;
    if (framesWaiting_ >= kFramesWaiting) return; // not ready: the stage never waits for the writer
    lastSlot_ = slot;
    ++framesWaiting_;
    queue_->post([this, frame, at = *origin_ + double(slot) / frameRate_] {
        --framesWaiting_;
        appendVideo(frame, at);
    });
}

double StageRecorder::nextFrameAt() const {
    const double now = clock_->now();
    if (!origin_) return now + 1.0 / frameRate_;
    const qint64 slot = std::max(lastSlot_.value_or(-1), slotAt(now));
    return *origin_ + double(slot + 1) / frameRate_;
}

void StageRecorder::appendVideo(const QImage& frame, double at) {
    Live& l = *live_;
    if (!l.writer || l.writer->status() != MovieWriter::Status::writing) {
        reportWriterFailure();
        return;
    }
    if (!l.begun) {
        l.writer->startSession(at);
        l.startPTS = at;
        l.begun = true;
    }
    if (l.writer->pictureReady()) l.writer->appendPicture(frame, at);
}

void StageRecorder::appendAudio(Source source, const AudioChunk& chunk) {
    Live& l = *live_;
    const int track = source == Source::voice ? l.voiceTrack : l.soundTrack;
    if (l.begun && l.writer && l.writer->status() == MovieWriter::Status::writing && track >= 0) {
        if (l.writer->soundReady(track)) l.writer->appendSound(track, chunk);
        return;
    }
    reportWriterFailure();
}

void StageRecorder::reportWriterFailure() {
    Live& l = *live_;
    if (!l.writer || l.writer->status() != MovieWriter::Status::failed || l.failed) return;
    l.failed = true;
    QString reason = l.writer->error();
    if (reason.isEmpty()) reason = QStringLiteral("unknown reason");
    const auto alive = lifetime_.token();
    onMain([this, alive, reason] {
        if (alive && onFailure) onFailure(reason);
    });
}

void StageRecorder::markChapter(const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) return;
    const double now = clock_->now();
    queue_->post([this, trimmed, now] {
        Live& l = *live_;
        double at = l.begun && l.startPTS ? now - *l.startPTS : 0;
        if (!(at >= 0)) at = 0;
        l.chapters.push_back({at, trimmed});
        if (l.take) l.take->mark(l.chapters.back()); // for a take that outlives the program
    });
}

QCoro::Task<> StageRecorder::changeSound(Sound sound) {
    auto op = offMain(onQueue(), [this, which = computerSound(sound)] {
        if (live_->sound) live_->sound->setComputerSound(which);
    });
    co_await op;
}

QCoro::Task<QList<AudioDevice>> StageRecorder::availableMicrophones() {
    auto op =
        offMain(onQueue(), [audio = audio_] { return audio ? audio->microphones() : QList<AudioDevice>{}; });
    co_return co_await op;
}

void StageRecorder::cancelWriting() {
    Live& l = *live_;
    if (l.writer) l.writer->cancel();
    l.writer.reset();
    if (l.take) l.take->discard();
    l.take.reset();
    l.voiceTrack = l.soundTrack = -1;
}

QString StageRecorder::takesFolder() const {
    if (!folders_.kept.isEmpty()) {
        try {
            return privateFolder(folders_.kept);
        } catch (const RecorderError& e) {
            qCWarning(lcRecording).noquote()
                << QStringLiteral("Velantrix: recording into the temporary folder: ") + e.description();
        }
    }
    return recordingFolder(folders_.temporaryRoot);
}

} // namespace vx
