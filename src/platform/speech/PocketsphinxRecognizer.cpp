#include "PocketsphinxRecognizer.h"
#include "LoadedPool.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vx {

namespace {
ps_decoder_t* loadDecoder(const QString& folder) {
    const QByteArray hmm = QDir(folder).filePath("en-us").toLocal8Bit();
    const QByteArray lm = QDir(folder).filePath("en-us.lm.bin").toLocal8Bit();
    QByteArray dict = QDir(folder).filePath("cmudict-en-us.dict").toLocal8Bit();
    if (!QFileInfo(QString::fromLocal8Bit(hmm)).isDir()) return nullptr;
    const std::unique_ptr<QTemporaryFile> known = PocketsphinxRecognizer::knownWordsDictionary(
        QString::fromLocal8Bit(lm), QString::fromLocal8Bit(dict));
    if (known) dict = QFile::encodeName(known->fileName());
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                   "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) return nullptr;
    ps_decoder_t* d = ps_init(config);
    cmd_ln_free_r(config);
    return d;
}
} // namespace

// One decoder: when hearings overlap (a rotation, a change of speaker) the new one waits for the
// old one's last words rather than load a second decoder of about 90 MB.
class PocketsphinxDecoders : public LoadedPool<ps_decoder_t> {
public:
    explicit PocketsphinxDecoders(const QString& folder)
        : LoadedPool(
              1, [folder] { return loadDecoder(folder); }, [](ps_decoder_t* d) { ps_free(d); }) {}
};

namespace {
constexpr std::size_t kStep = 1600; // 100 ms at 16 kHz
// A partial result costs a search of its own; three a second keep the caption lively.
constexpr int kStepsPerPartial = 3;

QString hypothesis(ps_decoder_t* d) {
    const char* text = ps_get_hyp(d, nullptr);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Where the best hypothesis's first word begins, in seconds of the hearing's sound, given the
// samples fed in this hearing. Segment frames count from the decoder's first sound, and a shared
// decoder heard other hearings before, so the word is measured back from the newest frame searched
// in this utterance, which is about the sound fed so far.
std::optional<double> firstWordAt(ps_decoder_t* d, std::size_t fed) {
    int first = -1, word = -1;
    for (ps_seg_t* seg = ps_seg_iter(d); seg; seg = ps_seg_next(seg)) {
        int from = 0, to = 0;
        ps_seg_frames(seg, &from, &to);
        if (first < 0) first = from;
        const char w = *ps_seg_word(seg);
        if (w != '<' && w != '[' && w != '+') { // silence, noise and fillers are no words
            word = from;
            ps_seg_free(seg);
            break;
        }
    }
    if (word < 0) return std::nullopt;
    const double framesPerSecond = cmd_ln_int32_r(ps_get_config(d), "-frate");
    const int newest = first + ps_get_n_frames(d) - 1;
    return std::max(0.0, double(fed) / SpeechRequest::kSampleRate - (newest - word) / framesPerSecond);
}

void recognise(PocketsphinxDecoders& decoders, SpeechRequest& request, RecognitionState& state) {
    ps_decoder_t* d = decoders.acquire([&state] { return state.cancelled(); });
    if (state.cancelled()) {
        if (d) decoders.release(d);
        return;
    }
    if (!d) {
        state.deliver({{},
                       false,
                       SpeechError(SpeechError::Code::modelUnavailable,
                                   QStringLiteral("The English speech model can't be loaded."))});
        return;
    }
    ps_start_utt(d);
    bool inSpeech = false;
    int steps = 0;
    std::size_t fed = 0;
    QString shown;
    std::optional<double> shownFrom;
    // The last words: the decoder's final hypothesis, or the last partial one when it has none.
    const auto finalUpdate = [&] {
        const QString final = hypothesis(d);
        return final.isEmpty() ? SpeechUpdate{shown, true, {}, shownFrom}
                               : SpeechUpdate{final, true, {}, firstWordAt(d, fed)};
    };
    std::vector<int16> pcm;
    std::vector<float> pending;
    while (!state.cancelled()) {
        SpeechRequest::Taken taken = request.take(0.1);
        pending.insert(pending.end(), taken.samples.begin(), taken.samples.end());
        std::size_t used = 0;
        while (pending.size() - used >= kStep || (taken.ended && used < pending.size())) {
            const std::size_t n = std::min(kStep, pending.size() - used);
            pcm.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                pcm[i] = int16(std::clamp(pending[used + i], -1.0f, 1.0f) * 32767.0f);
            used += n;
            ps_process_raw(d, pcm.data(), n, FALSE, FALSE);
            fed += n;
            if (++steps % kStepsPerPartial == 0) {
                const QString text = hypothesis(d);
                if (!text.isEmpty() && text != shown) {
                    shown = text;
                    shownFrom = firstWordAt(d, fed);
                    state.deliver({text, false, {}, shownFrom});
                }
            }
            const bool speaking = ps_get_in_speech(d);
            if (inSpeech && !speaking) {
                // The utterance is over: it ends the hearing, unless nothing was made of it.
                ps_end_utt(d);
                const SpeechUpdate last = finalUpdate();
                if (!last.text.isEmpty()) {
                    state.deliver(last);
                    decoders.release(d);
                    return;
                }
                ps_start_utt(d);
            }
            inSpeech = speaking;
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used));
        if (taken.ended) {
            ps_end_utt(d);
            state.deliver(finalUpdate());
            decoders.release(d);
            return;
        }
    }
    ps_end_utt(d);
    decoders.release(d);
}
} // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(const QString& modelFolder,
                                               std::shared_ptr<RecognitionThreads> threads)
    : decoders_(std::make_shared<PocketsphinxDecoders>(modelFolder)), threads_(std::move(threads)) {}

PocketsphinxRecognizer::~PocketsphinxRecognizer() = default;

std::unique_ptr<QTemporaryFile> PocketsphinxRecognizer::knownWordsDictionary(const QString& languageModel,
                                                                             const QString& dictionary) {
    err_set_logfp(nullptr); // the model's reader tells of its progress on standard error
    std::unordered_set<std::string> words;
    if (logmath_t* math = logmath_init(1.0001, 0, FALSE)) {
        if (ngram_model_t* model =
                ngram_model_read(nullptr, QFile::encodeName(languageModel).constData(), NGRAM_AUTO, math)) {
            const uint32* counts = ngram_model_get_counts(model);
            for (uint32 i = 0; i < counts[0]; ++i)
                words.insert(ngram_word(model, int32(i)));
            ngram_model_free(model);
        }
        logmath_free(math);
    }
    QFile in(dictionary);
    auto out =
        std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("velantrix-words-XXXXXX")));
    if (words.empty() || !in.open(QIODevice::ReadOnly) || !out->open()) return nullptr;
    // Each line is a word, "(2)" and so on after the word for its other pronunciations, and its phones.
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        const qsizetype end = line.indexOf(' ');
        const qsizetype variant = line.indexOf('(');
        const QByteArray word = line.left(variant >= 0 && variant < end ? variant : end);
        if (!word.isEmpty() && words.contains(word.toStdString()) && out->write(line) != line.size())
            return nullptr;
    }
    return out->flush() ? std::move(out) : nullptr;
}

std::size_t PocketsphinxRecognizer::mostDecodersLoaded() const {
    return decoders_->mostLoaded();
}

std::unique_ptr<SpeechTask> PocketsphinxRecognizer::recognize(std::shared_ptr<SpeechRequest> request,
                                                              SpeechHandler handler) {
    return threads_->start(std::move(handler), [decoders = decoders_, request](RecognitionState& state) {
        recognise(*decoders, *request, state);
    });
}

QString PocketsphinxRecognizer::installedModel() {
    const QString folder = QStringLiteral(VX_POCKETSPHINX_MODELDIR "/en-us");
    return QFileInfo(QDir(folder).filePath("en-us")).isDir() ? folder : QString();
}

} // namespace vx
