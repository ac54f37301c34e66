// Built only with whisper.cpp (fetched by scripts/setup).
#ifdef VX_HAVE_WHISPER
#include "WhisperRecognizer.h"
#include "LoadedPool.h"

#include <QLocale>
#include <whisper.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace vx {

namespace {
constexpr std::size_t kRate = SpeechRequest::kSampleRate;
constexpr std::size_t kStep = kRate;             // a partial result every second of sound
constexpr std::size_t kWindow = kRate * 52 / 10; // what one decode sees
constexpr std::size_t kLongest = kRate * 4;      // a line ends after about this much speech
constexpr double kQuiet = 0.01;                  // RMS below this is nobody speaking
constexpr std::size_t kBlock = kRate / 50;       // where speech begins is found to 20 ms

void quietLog(ggml_log_level, const char*, void*) {}
} // namespace

namespace {
whisper_context* loadContext(const QByteArray& file) {
    static std::once_flag silenced;
    std::call_once(silenced, [] { whisper_log_set(quietLog, nullptr); });
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    return whisper_init_from_file_with_params(file.constData(), params);
}
} // namespace

// A whisper context is large: overlapping hearings take turns with one.
class WhisperContexts : public LoadedPool<whisper_context> {
public:
    explicit WhisperContexts(const QByteArray& file)
        : LoadedPool(
              1, [file] { return loadContext(file); }, [](whisper_context* c) { whisper_free(c); }) {}
};

namespace {
double rms(const float* x, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The first sample of the first loud block from `from` on; `from` itself when none is.
std::size_t loudFrom(const std::vector<float>& sound, std::size_t from) {
    for (std::size_t at = from; at < sound.size(); at += kBlock)
        if (rms(sound.data() + at, std::min(kBlock, sound.size() - at)) >= kQuiet) return at;
    return from;
}

std::optional<QString> decode(whisper_context* ctx, const std::string& language,
                              const std::vector<float>& sound) {
    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    p.n_threads = 2;
    p.language = language.c_str();
    p.no_timestamps = true;
    p.single_segment = true;
    p.no_context = true;
    p.temperature_inc = 0;
    p.audio_ctx = 320; // about 6.4 s of encoder context instead of 30 s: real time on two cores
    p.print_progress = p.print_realtime = p.print_special = p.print_timestamps = false;
    const std::size_t n = std::min(sound.size(), kWindow);
    if (whisper_full(ctx, p, sound.data() + (sound.size() - n), int(n)) != 0) return std::nullopt;
    QString text;
    for (int i = 0; i < whisper_full_n_segments(ctx); ++i)
        text += QString::fromUtf8(whisper_full_get_segment_text(ctx, i));
    return text.simplified();
}

void recognise(WhisperContexts& contexts, const std::string& language, SpeechRequest& request,
               RecognitionState& state) {
    whisper_context* ctx = contexts.acquire([&state] { return state.cancelled(); });
    if (state.cancelled()) {
        if (ctx) contexts.release(ctx);
        return;
    }
    if (!ctx) {
        state.deliver({{},
                       false,
                       SpeechError(SpeechError::Code::modelUnavailable,
                                   QStringLiteral("The whisper speech model can't be loaded."))});
        return;
    }
    std::vector<float> sound;
    std::size_t decodedTo = 0;
    std::size_t dropped = 0;               // samples of the request's sound before `sound`
    std::optional<std::size_t> speechFrom; // where in `sound` someone began to speak
    QString shown;
    std::optional<double> shownFrom;
    while (!state.cancelled()) {
        SpeechRequest::Taken taken = request.take(0.1);
        sound.insert(sound.end(), taken.samples.begin(), taken.samples.end());
        if (sound.size() - decodedTo < kStep && !taken.ended) continue;
        const std::size_t fresh = std::exchange(decodedTo, sound.size());
        const std::size_t recent = std::min(sound.size(), kStep);
        const bool loud = rms(sound.data() + sound.size() - recent, recent) >= kQuiet;
        if (loud && !speechFrom) speechFrom = loudFrom(sound, fresh);
        if (loud) {
            const std::optional<QString> text = decode(ctx, language, sound);
            if (!text) {
                state.deliver(
                    {{}, false, SpeechError(SpeechError::Code::failed, QStringLiteral("Whisper failed."))});
                break;
            }
            if (!text->isEmpty() && *text != shown) {
                // Whisper times no words here: they begin with the speech, or with the sound it decoded.
                const std::size_t from =
                    std::max(*speechFrom, sound.size() - std::min(sound.size(), kWindow));
                shownFrom = double(dropped + from) / kRate;
                state.deliver({shown = *text, false, {}, shownFrom});
            }
        }
        const bool paused = speechFrom && !loud;
        if (taken.ended || ((paused || sound.size() >= kLongest) && !shown.isEmpty())) {
            state.deliver({shown, true, {}, shownFrom});
            break;
        }
        if (!speechFrom && sound.size() > kStep) { // nobody speaks yet: keep the last second only
            dropped += sound.size() - kStep;
            sound.erase(sound.begin(), sound.end() - std::ptrdiff_t(kStep));
            decodedTo = sound.size();
        }
    }
    contexts.release(ctx);
}
} // namespace

WhisperRecognizer::WhisperRecognizer(QString locale, const QString& modelFile,
                                     std::shared_ptr<RecognitionThreads> threads)
    : locale_(std::move(locale)), contexts_(std::make_shared<WhisperContexts>(modelFile.toLocal8Bit())),
      threads_(std::move(threads)) {}

WhisperRecognizer::~WhisperRecognizer() = default;

std::unique_ptr<SpeechTask> WhisperRecognizer::recognize(std::shared_ptr<SpeechRequest> request,
                                                         SpeechHandler handler) {
    const std::string language = QLocale(locale_).bcp47Name().section('-', 0, 0).toStdString();
    return threads_->start(std::move(handler),
                           [contexts = contexts_, language, request](RecognitionState& state) {
                               recognise(*contexts, language, *request, state);
                           });
}

} // namespace vx

#endif // VX_HAVE_WHISPER
