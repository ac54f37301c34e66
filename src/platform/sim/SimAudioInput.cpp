#include "platform/sim/SimAudioInput.h"

#include <algorithm>

namespace vx {

class SimAudioInput::Stream final : public AudioStream {
public:
    Stream(SimAudioInput* owner, int id) : owner_(owner), id_(id) {}
    ~Stream() override {
        QMutexLocker lock(&owner_->mutex_);
        owner_->streams_.erase(id_);
    }
    void setComputerSound(const ComputerSound& which) override {
        QMutexLocker lock(&owner_->mutex_);
        auto it = owner_->streams_.find(id_);
        if (it != owner_->streams_.end() && !it->second.microphone) it->second.which = which;
    }

private:
    SimAudioInput* owner_;
    int id_;
};

QList<AudioDevice> SimAudioInput::microphones() {
    QMutexLocker lock(&mutex_);
    return microphones_;
}

QString SimAudioInput::defaultMicrophone() {
    QMutexLocker lock(&mutex_);
    return defaultId_;
}

void SimAudioInput::setMicrophones(QList<AudioDevice> devices, QString defaultId) {
    QMutexLocker lock(&mutex_);
    microphones_ = std::move(devices);
    defaultId_ = std::move(defaultId);
}

void SimAudioInput::failNextOpen(AudioInputError error) {
    QMutexLocker lock(&mutex_);
    nextFailure_ = std::move(error);
}

std::unique_ptr<AudioStream> SimAudioInput::open(Entry entry) {
    QMutexLocker lock(&mutex_);
    if (nextFailure_) {
        const AudioInputError error = *nextFailure_;
        nextFailure_.reset();
        throw error;
    }
    const int id = nextId_++;
    streams_.emplace(id, std::move(entry));
    return std::make_unique<Stream>(this, id);
}

std::unique_ptr<AudioStream> SimAudioInput::openMicrophone(const QString& deviceId, int, int, ChunkHandler onChunk,
                                                           StopHandler onStop) {
    QString id = deviceId;
    {
        QMutexLocker lock(&mutex_);
        if (id.isEmpty()) id = defaultId_;
        const bool known = std::any_of(microphones_.begin(), microphones_.end(),
                                       [&](const AudioDevice& d) { return d.id == id; });
        if (!known && !nextFailure_)
            throw AudioInputError(AudioInputError::Code::NoDevice, QStringLiteral("There's no microphone."));
    }
    return open({true, id, {}, std::move(onChunk), std::move(onStop)});
}

std::unique_ptr<AudioStream> SimAudioInput::openComputerSound(const ComputerSound& which, int, int,
                                                              ChunkHandler onChunk, StopHandler onStop) {
    return open({false, {}, which, std::move(onChunk), std::move(onStop)});
}

void SimAudioInput::feedMicrophone(const AudioChunk& chunk, const QString& deviceId) {
    std::vector<ChunkHandler> targets;
    {
        QMutexLocker lock(&mutex_);
        const QString id = deviceId.isEmpty() ? defaultId_ : deviceId;
        for (const auto& [_, e] : streams_)
            if (e.microphone && e.deviceId == id) targets.push_back(e.onChunk);
    }
    for (const auto& f : targets)
        if (f) f(chunk);
}

void SimAudioInput::feedComputerSound(const AudioChunk& chunk, std::optional<qint64> fromPid) {
    std::vector<ChunkHandler> targets;
    {
        QMutexLocker lock(&mutex_);
        for (const auto& [_, e] : streams_) {
            if (e.microphone) continue;
            const bool hears = e.which.kind == ComputerSound::Kind::everything ||
                               (e.which.pid && fromPid && *e.which.pid == *fromPid);
            if (hears) targets.push_back(e.onChunk);
        }
    }
    for (const auto& f : targets)
        if (f) f(chunk);
}

void SimAudioInput::breakStreams(const AudioInputError& error) {
    std::vector<StopHandler> targets;
    {
        QMutexLocker lock(&mutex_);
        for (const auto& [_, e] : streams_) targets.push_back(e.onStop);
    }
    for (const auto& f : targets)
        if (f) f(error);
}

int SimAudioInput::openStreams() const {
    QMutexLocker lock(&mutex_);
    return int(streams_.size());
}

std::vector<ComputerSound> SimAudioInput::computerSoundChoices() const {
    QMutexLocker lock(&mutex_);
    std::vector<ComputerSound> out;
    for (const auto& [_, e] : streams_)
        if (!e.microphone) out.push_back(e.which);
    return out;
}

} // namespace vx
