#include "platform/pulse/PulseCapture.h"

#include <chrono>

namespace vx {

namespace {
constexpr pa_usec_t kFragment = 20 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kTick = 20 * PA_USEC_PER_MSEC;
// A source that has not sent anything since it appeared holds the mix back this long.
constexpr double kFirstDataGrace = 3.0;
// A source that stops sending holds the mix back this long (some sinks hand out sound in bursts).
constexpr double kStall = 2.0;
// The mix never lags the clock by more than this.
constexpr double kMostBehind = 3.0;
// With nothing playing, silence is handed out this far behind the clock.
constexpr double kIdleLag = 0.1;
constexpr double kMostAhead = 10.0;
// Sound that arrives before the stream can be timed is kept up to this long.
constexpr double kMostHeld = 5.0;
// The server's timing of a stream wobbles, most at its start; only a larger drift moves the sound.
constexpr double kDrift = 0.25;
// A microphone's sound is timed steadily (HeardTiming); this smooths what is left of a reader's
// jitter, within a frame.
constexpr double kMicrophoneJitter = 0.03;
// Sound that comes within this long of the sound before is timed with it: a server that hands
// over seconds at once sends them in pieces, and only the whole says how old the first one is.
constexpr pa_usec_t kGather = 10 * PA_USEC_PER_MSEC;

double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

qint64 processId(const pa_proplist* props) {
    const char* pid = props ? pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    bool ok = false;
    const qint64 value = pid ? QByteArray(pid).toLongLong(&ok) : 0;
    return ok ? value : 0;
}
} // namespace

// --- one record stream ---------------------------------------------------------------------------

PulseRecord::PulseRecord(PulseConnection& connection, const QString& source,
                         std::optional<uint32_t> sinkInput, int sampleRate, int channels, Frames onFrames,
                         std::function<void()> onGone)
    : connection_(connection), rate_(sampleRate), channels_(channels), onFrames_(std::move(onFrames)),
      onGone_(std::move(onGone)) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), uint8_t(channels)};
    if (!pa_sample_spec_valid(&spec))
        throw AudioInputError(AudioInputError::Code::Failed,
                              QStringLiteral("Velantrix can't record sound at %1 Hz with %2 channels.")
                                  .arg(sampleRate)
                                  .arg(channels));
    stream_ = pa_stream_new(connection.context(), "Velantrix recording", &spec, nullptr);
    if (!stream_) throw streamError(connection, QStringLiteral("sound"));
    if (sinkInput) pa_stream_set_monitor_stream(stream_, *sinkInput);
    pa_stream_set_read_callback(stream_, &PulseRecord::readable, this);
    pa_stream_set_state_callback(stream_, &PulseRecord::stateChanged, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(kFragment, &spec));
    const auto flags =
        pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                          PA_STREAM_AUTO_TIMING_UPDATE | (sinkInput ? PA_STREAM_DONT_MOVE : 0));
    const QByteArray device = source.toUtf8();
    if (pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : device.constData(), &attr, flags) <
        0) {
        const AudioInputError error = streamError(connection, QStringLiteral("sound"));
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
        throw error;
    }
}

PulseRecord::~PulseRecord() {
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

void PulseRecord::waitUntilRunning(const QString& what) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return;
        if (!PA_STREAM_IS_GOOD(state)) throw streamError(connection_, what);
        pa_threaded_mainloop_wait(connection_.loop());
    }
}

void PulseRecord::stateChanged(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseRecord*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) self->running_ = true;
    if (self->running_ && !PA_STREAM_IS_GOOD(state) && self->onGone_) self->onGone_();
    self->connection_.signal();
}

void PulseRecord::readable(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<PulseRecord*>(data);
    const qint64 frameBytes = qint64(sizeof(float)) * self->channels_;
    // All the sound there is goes on as one piece: a burst is timed as a whole, by when it arrived.
    std::vector<float> batch;
    std::optional<double> at; // when its first frame sounded, by the server's word
    const double now = steadyNow();
    while (pa_stream_readable_size(stream) > 0) {
        const void* bytes = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0) break;
        const qint64 frames = qint64(size) / frameBytes;
        if (batch.empty()) {
            pa_usec_t latency = 0;
            int negative = 0;
            if (pa_stream_get_latency(stream, &latency, &negative) == 0)
                at = now - (negative ? -1.0 : 1.0) * double(latency) / PA_USEC_PER_SEC;
        }
        const auto* samples = static_cast<const float*>(bytes);
        if (samples) // else a hole: the server lost that stretch
            batch.insert(batch.end(), samples, samples + frames * self->channels_);
        else
            batch.resize(batch.size() + std::size_t(frames * self->channels_), 0.0f);
        pa_stream_drop(stream);
    }
    if (batch.empty()) return;
    if (!at) {
        // The first sound may come before the server's first timing report: it is kept until then
        // and timed back from there.
        if (qint64(self->held_.size()) < qint64(kMostHeld * self->rate_) * self->channels_)
            self->held_.insert(self->held_.end(), batch.begin(), batch.end());
        return;
    }
    if (!self->held_.empty()) {
        *at -= double(qint64(self->held_.size()) / self->channels_) / self->rate_;
        batch.insert(batch.begin(), self->held_.begin(), self->held_.end());
        self->held_.clear();
    }
    self->onFrames_(batch.data(), qint64(batch.size()) / self->channels_, *at, now);
}

// --- sources, for the microphone -------------------------------------------------------------------

namespace {
struct SourceList {
    QList<AudioDevice> microphones;
    QString defaultSource;
    PulseConnection* connection = nullptr;
};

SourceList listSources(PulseConnection& connection) {
    SourceList list;
    list.connection = &connection;
    connection.wait(pa_context_get_source_info_list(
        connection.context(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* l = static_cast<SourceList*>(data);
            if (eol != 0 || !info) {
                l->connection->signal();
                return;
            }
            if (info->monitor_of_sink != PA_INVALID_INDEX) return;
            l->microphones.append({QString::fromUtf8(info->name),
                                   QString::fromUtf8(info->description ? info->description : info->name)});
        },
        &list));
    connection.wait(pa_context_get_server_info(
        connection.context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* l = static_cast<SourceList*>(data);
            if (info && info->default_source_name)
                l->defaultSource = QString::fromUtf8(info->default_source_name);
            l->connection->signal();
        },
        &list));
    return list;
}

bool listed(const QList<AudioDevice>& devices, const QString& id) {
    return std::any_of(devices.begin(), devices.end(), [&](const AudioDevice& d) { return d.id == id; });
}
} // namespace

QList<AudioDevice> pulseMicrophones(PulseConnection& connection, QString* defaultId) {
    PulseConnection::Lock lock(connection);
    const SourceList list = listSources(connection);
    if (defaultId) *defaultId = listed(list.microphones, list.defaultSource) ? list.defaultSource : QString();
    return list.microphones;
}

// --- the microphone ---------------------------------------------------------------------------------

PulseMicrophone::PulseMicrophone(const QString& server, const QString& source, int sampleRate, int channels,
                                 AudioInput::ChunkHandler onChunk, AudioInput::StopHandler onStop)
    : connection_(server, "Velantrix microphone"), rate_(sampleRate), channels_(channels),
      onChunk_(std::move(onChunk)), heard_(sampleRate), placement_(sampleRate, kMicrophoneJitter) {
    QString defaultId;
    const QList<AudioDevice> microphones = pulseMicrophones(connection_, &defaultId);
    const QString chosen = source.isEmpty() ? defaultId : source;
    if (chosen.isEmpty() || !listed(microphones, chosen))
        throw AudioInputError(AudioInputError::Code::NoDevice,
                              source.isEmpty() ? QStringLiteral("There's no microphone to record.")
                                               : QStringLiteral("The chosen microphone isn't connected."));
    auto frames = [this](const float* samples, qint64 count, double at, double arrival) {
        gather(samples, count, at, arrival);
    };
    auto gone = [this, onStop] {
        if (onStop) onStop(streamError(connection_, QStringLiteral("the microphone")));
    };
    PulseConnection::Lock lock(connection_);
    connection_.onLost = gone;
    record_ =
        std::make_unique<PulseRecord>(connection_, chosen, std::nullopt, sampleRate, channels, frames, gone);
    try {
        record_->waitUntilRunning(QStringLiteral("the microphone"));
    } catch (...) {
        record_.reset();
        throw;
    }
}

PulseMicrophone::~PulseMicrophone() {
    PulseConnection::Lock lock(connection_);
    connection_.onLost = nullptr;
    record_.reset();
    if (gathering_) pa_threaded_mainloop_get_api(connection_.loop())->time_free(gathering_);
}

void PulseMicrophone::gather(const float* samples, qint64 frames, double at, double arrival) {
    if (gathered_.empty()) gatheredAt_ = at;
    gathered_.insert(gathered_.end(), samples, samples + frames * channels_);
    gatheredArrival_ = arrival;
    if (gathering_) return;
    gathering_ = pa_context_rttime_new(
        connection_.context(), pa_rtclock_now() + kGather,
        [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
            auto* self = static_cast<PulseMicrophone*>(data);
            api->time_free(event);
            self->gathering_ = nullptr;
            self->deliver();
        },
        this);
    if (!gathering_) deliver();
}

void PulseMicrophone::deliver() {
    if (gathered_.empty()) return;
    AudioChunk chunk;
    chunk.sampleRate = rate_;
    chunk.channels = channels_;
    chunk.samples = std::exchange(gathered_, {});
    const qint64 frames = chunk.frames();
    chunk.at = double(placement_.place(heard_.heard(gatheredArrival_, frames, gatheredAt_), frames)) / rate_;
    onChunk_(std::move(chunk));
}

// --- the computer's sound ---------------------------------------------------------------------------

struct PulseComputerSound::Source {
    std::unique_ptr<PulseRecord> record;
    SoundPlacement placement;
    double since = 0;
    double lastData = -1;
    qint64 end = 0;
    bool gone = false;
};

PulseComputerSound::PulseComputerSound(const QString& server, qint64 ownPid, const ComputerSound& which,
                                       int sampleRate, int channels, AudioInput::ChunkHandler onChunk,
                                       AudioInput::StopHandler onStop)
    : connection_(server, "Velantrix computer sound"), ownPid_(ownPid), which_(which), rate_(sampleRate),
      channels_(channels), onChunk_(std::move(onChunk)),
      timeline_(channels, qint64((steadyNow() - kIdleLag) * sampleRate), qint64(kMostAhead * sampleRate)) {
    PulseConnection::Lock lock(connection_);
    connection_.onLost = [this, onStop] {
        if (onStop) onStop(streamError(connection_, QStringLiteral("the computer's sound")));
    };
    pa_context_set_subscribe_callback(
        connection_.context(),
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
            static_cast<PulseComputerSound*>(self)->reconcile();
        },
        this);
    pa_operation* op = pa_context_subscribe(
        connection_.context(),
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK), nullptr,
        nullptr);
    if (op) pa_operation_unref(op);
    reconcile();
    armTick();
}

PulseComputerSound::~PulseComputerSound() {
    PulseConnection::Lock lock(connection_);
    closing_ = true;
    connection_.onLost = nullptr;
    pa_context_set_subscribe_callback(connection_.context(), nullptr, nullptr);
    if (tick_) pa_threaded_mainloop_get_api(connection_.loop())->time_free(tick_);
    sources_.clear();
    // Listings still under way end with the context, which goes before the event thread runs again.
    pa_context_disconnect(connection_.context());
}

void PulseComputerSound::setComputerSound(const ComputerSound& which) {
    PulseConnection::Lock lock(connection_);
    if (which_ == which) return;
    which_ = which;
    reconcile();
}

bool PulseComputerSound::takes(qint64 pid) const {
    if (which_.kind == ComputerSound::Kind::application) return which_.pid && pid == *which_.pid;
    return pid == 0 || pid != ownPid_;
}

namespace {
// The playback streams to take, listed in two steps: the sinks' monitors, then the streams.
struct Listing {
    PulseComputerSound* owner = nullptr;
    std::function<bool(qint64)> takes;
    std::function<void(const std::map<uint32_t, QString>&)> done;
    std::map<uint32_t, QString> monitors;
    std::map<uint32_t, QString> wanted;
};

void listStreams(pa_context* context, Listing* listing) {
    pa_operation* op = pa_context_get_sink_input_info_list(
        context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
            auto* l = static_cast<Listing*>(data);
            if (eol == 0 && info) {
                const auto monitor = l->monitors.find(info->sink);
                if (monitor != l->monitors.end() && l->takes(processId(info->proplist)))
                    l->wanted[info->index] = monitor->second;
                return;
            }
            l->done(l->wanted);
            delete l;
        },
        listing);
    if (op)
        pa_operation_unref(op);
    else {
        listing->done(listing->wanted);
        delete listing;
    }
}
} // namespace

void PulseComputerSound::reconcile() {
    if (closing_) return;
    if (reconciling_) {
        reconcileAgain_ = true;
        return;
    }
    reconciling_ = true;
    auto* listing = new Listing;
    listing->takes = [this](qint64 pid) { return takes(pid); };
    listing->done = [this](const std::map<uint32_t, QString>& wanted) {
        reconciling_ = false;
        if (closing_) return;
        apply(wanted);
        if (reconcileAgain_) {
            reconcileAgain_ = false;
            reconcile();
        }
    };
    pa_context* context = connection_.context();
    pa_operation* op = pa_context_get_sink_info_list(
        context,
        [](pa_context* context, const pa_sink_info* info, int eol, void* data) {
            auto* l = static_cast<Listing*>(data);
            if (eol == 0 && info) {
                l->monitors[info->index] = QString::fromUtf8(info->monitor_source_name);
                return;
            }
            listStreams(context, l);
        },
        listing);
    if (op)
        pa_operation_unref(op);
    else {
        reconciling_ = false;
        delete listing;
    }
}

void PulseComputerSound::apply(const std::map<uint32_t, QString>& wanted) {
    for (auto it = sources_.begin(); it != sources_.end();)
        it = (it->second->gone || !wanted.contains(it->first)) ? sources_.erase(it) : std::next(it);
    for (const auto& [index, monitor] : wanted) {
        if (sources_.contains(index)) continue;
        auto source = std::make_unique<Source>(Source{nullptr, SoundPlacement(rate_, kDrift), steadyNow()});
        Source* s = source.get();
        // A monitor's sound is heard once played, which may be after it arrived: the server's word.
        auto frames = [this, s](const float* samples, qint64 count, double at, double) {
            const qint64 position = s->placement.place(at, count);
            timeline_.add(position, samples, count);
            s->end = std::max(s->end, position + count);
            s->lastData = steadyNow();
        };
        auto gone = [this, s] {
            s->gone = true;
            reconcile();
        };
        try {
            source->record =
                std::make_unique<PulseRecord>(connection_, monitor, index, rate_, channels_, frames, gone);
        } catch (const AudioInputError&) {
            continue; // the stream ended meanwhile; the next change lists again
        }
        sources_.emplace(index, std::move(source));
    }
}

void PulseComputerSound::armTick() {
    tick_ = pa_context_rttime_new(
        connection_.context(), pa_rtclock_now() + kTick,
        [](pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* data) {
            auto* self = static_cast<PulseComputerSound*>(data);
            self->deliver();
            pa_context_rttime_restart(self->connection_.context(), event, pa_rtclock_now() + kTick);
        },
        this);
}

void PulseComputerSound::deliver() {
    const double now = steadyNow();
    bool holding = false;
    qint64 target = std::numeric_limits<qint64>::max();
    for (const auto& [_, s] : sources_) {
        const bool waitingForFirst = s->lastData < 0 && now - s->since < kFirstDataGrace;
        const bool flowing = s->lastData >= 0 && now - s->lastData < kStall;
        if (!waitingForFirst && !flowing) continue;
        holding = true;
        target = std::min(target, s->lastData < 0 ? timeline_.start() : s->end);
    }
    if (!holding) target = qint64((now - kIdleLag) * rate_);
    target = std::max(target, qint64((now - kMostBehind) * rate_));
    if (target <= timeline_.start()) return;
    AudioChunk chunk;
    chunk.sampleRate = rate_;
    chunk.channels = channels_;
    chunk.at = double(timeline_.start()) / rate_;
    chunk.samples = timeline_.take(target);
    onChunk_(std::move(chunk));
}

} // namespace vx
