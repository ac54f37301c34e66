#include "SpeechClips.h"
#include "platform/speech/LinuxSpeechRecognizer.h"
#include "platform/speech/PocketsphinxRecognizer.h"
#include "platform/speech/RecognitionThreads.h"
#include "platform/speech/VoiceActivityDetector.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <future>
#include <random>

namespace vx {
namespace {

std::shared_ptr<LocaleRecognizer> english() {
    static LinuxSpeechRecognizer speech(QStringLiteral("/nonexistent"));
    return speech.recognizer(QStringLiteral("en-US"));
}

TEST(Pocketsphinx, RecognisesReadSpeech) {
    const auto clips = clips::load();
    ASSERT_EQ(clips.size(), 5u) << "pocketsphinx-testdata is not installed";
    auto recognizer = english();
    ASSERT_TRUE(recognizer);
    int errors = 0, words = 0;
    for (const auto& clip : clips) {
        const clips::Heard heard = clips::hear(*recognizer, clip.samples, 1.5);
        const QStringList got = clips::words(heard.finals.join(' '));
        errors += clips::wordErrors(clip.words, got);
        words += int(clip.words.size());
        EXPECT_GT(heard.partials, 0) << clip.name.toStdString();
        std::printf("%s (%.1f s of sound in %.1f s): %s\n", qPrintable(clip.name), clip.seconds(),
                    heard.busySeconds, qPrintable(got.join(' ')));
    }
    const double wer = double(errors) / words;
    std::printf("word error rate %.1f %% (%d of %d)\n", wer * 100, errors, words);
    EXPECT_LT(wer, 0.40);
}

// The captioner replaces a long hearing while its speaker goes on: the old hearing still decodes
// its last words when the new one asks for a decoder. They take turns with one.
TEST(Pocketsphinx, RotatedHearingsShareOneDecoderAndLoseNoWords) {
    const auto clips = clips::load();
    ASSERT_EQ(clips.size(), 5u) << "pocketsphinx-testdata is not installed";
    PocketsphinxRecognizer recognizer(PocketsphinxRecognizer::installedModel(),
                                      std::make_shared<RecognitionThreads>());
    // The clips back to back with no pause, the request replaced where each clip ends.
    std::vector<float> all;
    std::vector<double> rotations;
    QStringList said;
    for (const auto& clip : clips) {
        all.insert(all.end(), clip.samples.begin(), clip.samples.end());
        rotations.push_back(double(all.size()) / 16000.0);
        said << clip.words;
    }
    const auto errorRate = [&](const std::vector<double>& at) {
        const QStringList got = clips::words(clips::hear(recognizer, all, 1.5, at).finals.join(' '));
        return double(clips::wordErrors(said, got)) / double(said.size());
    };
    const double plain = errorRate({});
    const double rotated = errorRate(rotations);
    std::printf("word error rate %.1f %%, rotated %zu times %.1f %%\n", plain * 100, rotations.size(),
                rotated * 100);
    EXPECT_LE(rotated, plain + 0.05);
    EXPECT_EQ(recognizer.mostDecodersLoaded(), 1u);
}

// A hearing begins long before anyone speaks after a pause. Each line's first word is timed on its
// own request's sound, also when the one decoder heard other requests before.
TEST(Pocketsphinx, TimesTheFirstWordOfEachLine) {
    const auto clips = clips::load();
    ASSERT_EQ(clips.size(), 5u) << "pocketsphinx-testdata is not installed";
    const clips::Clip& clip = clips[1];
    const double onset = clips::speechStart(clip.samples);
    // Ten seconds of silence, the clip, a pause of four seconds, the clip again.
    std::vector<float> all(16000 * 10, 0.0f);
    all.insert(all.end(), clip.samples.begin(), clip.samples.end());
    all.resize(all.size() + 16000 * 4, 0.0f);
    const double second = double(all.size()) / 16000.0;
    all.insert(all.end(), clip.samples.begin(), clip.samples.end());

    const clips::Heard heard = clips::hear(*english(), all, 1.0);
    ASSERT_FALSE(heard.finalFrom.empty());
    ASSERT_TRUE(heard.finalFrom.front());
    EXPECT_NEAR(*heard.finalFrom.front(), 10.0 + onset, 0.3);
    const auto later =
        std::find_if(heard.finalAt.begin(), heard.finalAt.end(), [&](double at) { return at > second; });
    ASSERT_NE(later, heard.finalAt.end());
    const std::optional<double> from = heard.finalFrom[std::size_t(later - heard.finalAt.begin())];
    ASSERT_TRUE(from);
    EXPECT_NEAR(*from, second + onset, 0.3);
}

TEST(Pocketsphinx, SilenceEndsWithAnEmptyFinalAndCancelSilences) {
    auto recognizer = english();
    const clips::Heard heard = clips::hear(*recognizer, std::vector<float>(16000, 0.0f), 0);
    EXPECT_TRUE(heard.finals.isEmpty());
    EXPECT_EQ(heard.partials, 0);

    std::atomic<int> calls{0};
    auto request = std::make_shared<SpeechRequest>();
    auto task = recognizer->recognize(request, [&](const SpeechUpdate&) { ++calls; });
    task->cancel();
    AudioChunk c;
    c.sampleRate = 16000;
    c.channels = 1;
    c.samples = clips::load().at(1).samples;
    request->append(c);
    request->endAudio();
    task.reset();
    EXPECT_EQ(calls, 0);
}

TEST(Pocketsphinx, MissingModelIsReportedAsSuch) {
    auto threads = std::make_shared<RecognitionThreads>();
    PocketsphinxRecognizer broken(QStringLiteral("/nonexistent"), threads);
    std::promise<std::optional<SpeechError>> delivered;
    auto request = std::make_shared<SpeechRequest>();
    auto task = broken.recognize(request, [&](const SpeechUpdate& u) { delivered.set_value(u.error); });
    auto error = delivered.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), SpeechError::Code::modelUnavailable);
}

TEST(Pocketsphinx, DictionaryKeepsTheWordsTheLanguageModelKnows) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString lm = write("tiny.lm", "\\data\\\nngram 1=4\n\n\\1-grams:\n-1.0 <s> 0\n-1.0 </s> 0\n"
                                        "-1.0 hello 0\n-1.0 world 0\n\n\\end\\\n");
    const QString dict = write("tiny.dict", "hello HH AH L OW\nhello(2) HH EH L OW\nhelloes HH AH L OW Z\n"
                                            "howdy HH AW D IY\nworld W ER L D\n");
    const auto known = PocketsphinxRecognizer::knownWordsDictionary(lm, dict);
    ASSERT_TRUE(known);
    QFile kept(known->fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "hello HH AH L OW\nhello(2) HH EH L OW\nworld W ER L D\n");
    // Without a readable model the whole dictionary serves.
    EXPECT_FALSE(PocketsphinxRecognizer::knownWordsDictionary(dir.filePath("none.lm"), dict));
    EXPECT_FALSE(PocketsphinxRecognizer::knownWordsDictionary(lm, dir.filePath("none.dict")));
}

TEST(LinuxSpeech, LocalesAreTheInstalledModels) {
    QTemporaryDir models;
    LinuxSpeechRecognizer speech(models.path());
    EXPECT_EQ(speech.supportedLocales(), QStringList{"en-US"});
    EXPECT_TRUE(speech.recognizer("en"));
    EXPECT_FALSE(speech.recognizer("en-GB"));
    EXPECT_FALSE(speech.recognizer("de-DE"));
    EXPECT_EQ(speech.modelsFolder(), models.path());
}

// Windows of 1 s every 0.5 s over a whole sound; how many the detector calls speech.
std::pair<int, int> speechWindows(const std::vector<float>& sound) {
    VoiceActivityDetector vad;
    int speech = 0, all = 0;
    auto analyzer = vad.makeAnalyzer(16000, 1, 1.0, 0.5, [&](const std::vector<SoundClassification>& r) {
        ++all;
        speech += r.at(0).identifier == "speech" && r.at(0).confidence >= 0.5;
    });
    AudioChunk c;
    c.sampleRate = 16000;
    c.channels = 1;
    c.samples = sound;
    analyzer->analyze(c);
    return {speech, all};
}

TEST(VoiceActivity, HearsReadSpeechAndNotTonesNoiseOrSilence) {
    int speech = 0, all = 0;
    for (const auto& clip : clips::load()) {
        const auto [s, a] = speechWindows(clip.samples);
        speech += s, all += a;
    }
    ASSERT_GT(all, 0);
    EXPECT_GT(double(speech) / all, 0.7) << speech << " of " << all;

    std::mt19937 random(7);
    std::normal_distribution<float> hiss(0.0f, 0.1f);
    const struct {
        const char* name;
        std::function<float(int)> sample;
    } others[] = {
        {"silence", [](int) { return 0.0f; }},
        {"a 300 Hz tone", [](int i) { return 0.5f * std::sin(2 * M_PI * 300 * i / 16000.0); }},
        {"a chord",
         [](int i) {
             return float(0.2 *
                          (std::sin(2 * M_PI * 220 * i / 16000.0) + std::sin(2 * M_PI * 277 * i / 16000.0) +
                           std::sin(2 * M_PI * 330 * i / 16000.0)));
         }},
        {"hiss", [&](int) { return hiss(random); }},
        {"a tone beeping four times a second",
         [](int i) { return (i / 2000) % 2 ? 0.0f : float(0.5 * std::sin(2 * M_PI * 440 * i / 16000.0)); }},
    };
    for (const auto& other : others) {
        std::vector<float> sound(16000 * 5);
        for (int i = 0; i < int(sound.size()); ++i)
            sound[std::size_t(i)] = other.sample(i);
        EXPECT_EQ(speechWindows(sound).first, 0) << other.name;
    }
}

} // namespace
} // namespace vx
