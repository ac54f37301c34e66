#include "platform/sim/SimAudioOutput.h"

namespace vx {

class SimAudioOutput::Playback final : public AudioPlayback {
public:
    Playback(SimAudioOutput* owner, int id) : owner_(owner), id_(id) {}
    ~Playback() override { owner_->playbacks_.erase(id_); }

private:
    SimAudioOutput* owner_;
    int id_;
};

std::unique_ptr<AudioPlayback> SimAudioOutput::play(PcmFormat format, std::shared_ptr<PcmSource> source,
                                                    FailureHandler onFailure, ChangeHandler onDeviceChange) {
    if (nextFailure_) {
        const MediaError error = *nextFailure_;
        nextFailure_.reset();
        throw error;
    }
    const int id = nextId_++;
    playbacks_.emplace(id, Entry{format, std::move(source), std::move(onFailure), std::move(onDeviceChange)});
    return std::make_unique<Playback>(this, id);
}

template <class Fn> void SimAudioOutput::forEach(Fn fn) {
    // A callback may end its own playback, or start another.
    std::vector<int> ids;
    for (const auto& [id, entry] : playbacks_)
        ids.push_back(id);
    for (int id : ids) {
        auto it = playbacks_.find(id);
        if (it != playbacks_.end()) fn(it->second);
    }
}

void SimAudioOutput::breakPlaybacks(const MediaError& error) {
    forEach([&](Entry& e) {
        if (auto fn = e.onFailure) fn(error);
    });
}

void SimAudioOutput::changeDevice() {
    forEach([](Entry& e) {
        if (auto fn = e.onDeviceChange) fn();
    });
}

std::vector<qint16> SimAudioOutput::pull(qint64 frames) {
    if (playbacks_.empty()) return {};
    Entry& e = playbacks_.rbegin()->second;
    std::vector<qint16> out(std::size_t(frames * e.format.channels));
    const qint64 got = e.source->read(out.data(), frames);
    out.resize(std::size_t(got * e.format.channels));
    return out;
}

std::optional<PcmFormat> SimAudioOutput::format() const {
    if (playbacks_.empty()) return std::nullopt;
    return playbacks_.rbegin()->second.format;
}

} // namespace vx
