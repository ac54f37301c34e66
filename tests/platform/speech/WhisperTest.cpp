#include "SpeechClips.h"
#include "platform/speech/LinuxSpeechRecognizer.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <random>

namespace vx {
namespace {

// A whisper model file of the real layout with tiny, random weights (state 64, one layer, one
// head): it loads and decodes like a real one, fast, and recognises nothing in particular.
void writeTinyModel(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    const qint32 vocab = 51864, audioCtx = 1500, textCtx = 448, s = 64, mels = 80;
    out << quint32(0x67676d6c);
    for (qint32 v : {vocab, audioCtx, s, 1, 1, textCtx, s, 1, 1, mels, 1 /* f16 weights */})
        out << v;
    out << mels << qint32(201);
    for (int i = 0; i < mels * 201; ++i)
        out << float(i % 201 == i / 201 * 2 ? 1.0f : 0.0f);
    const QList<QByteArray> words{" ", "a", " the", " hello", " world", "."};
    out << qint32(words.size());
    for (const QByteArray& w : words) {
        out << quint32(w.size());
        out.writeRawData(w.constData(), int(w.size()));
    }
    std::mt19937 random(3);
    std::normal_distribution<float> weight(0.0f, 0.02f);
    auto tensor = [&](const QByteArray& name, std::vector<qint32> shape, bool half) {
        out << qint32(shape.size()) << qint32(name.size()) << qint32(half ? 1 : 0);
        qint64 n = 1;
        for (qint32 d : shape)
            out << d, n *= d;
        out.writeRawData(name.constData(), int(name.size()));
        for (qint64 i = 0; i < n; ++i) {
            if (half) {
                const qfloat16 h(weight(random));
                quint16 bits;
                std::memcpy(&bits, &h, sizeof bits);
                out << bits;
            } else {
                out << float(name.endsWith(".weight") && shape.size() == 1 ? 1.0f : weight(random));
            }
        }
    };
    auto block = [&](const QByteArray& p, bool cross) {
        tensor(p + "mlp_ln.weight", {s}, false);
        tensor(p + "mlp_ln.bias", {s}, false);
        tensor(p + "mlp.0.weight", {s, 4 * s}, true);
        tensor(p + "mlp.0.bias", {4 * s}, false);
        tensor(p + "mlp.2.weight", {4 * s, s}, true);
        tensor(p + "mlp.2.bias", {s}, false);
        for (const QByteArray& attn :
             cross ? QList<QByteArray>{"attn", "cross_attn"} : QList<QByteArray>{"attn"}) {
            tensor(p + attn + "_ln.weight", {s}, false);
            tensor(p + attn + "_ln.bias", {s}, false);
            tensor(p + attn + ".query.weight", {s, s}, true);
            tensor(p + attn + ".query.bias", {s}, false);
            tensor(p + attn + ".key.weight", {s, s}, true);
            tensor(p + attn + ".value.weight", {s, s}, true);
            tensor(p + attn + ".value.bias", {s}, false);
            tensor(p + attn + ".out.weight", {s, s}, true);
            tensor(p + attn + ".out.bias", {s}, false);
        }
    };
    tensor("encoder.positional_embedding", {s, audioCtx}, false);
    tensor("encoder.conv1.weight", {3, mels, s}, true);
    tensor("encoder.conv1.bias", {1, s}, false);
    tensor("encoder.conv2.weight", {3, s, s}, true);
    tensor("encoder.conv2.bias", {1, s}, false);
    tensor("encoder.ln_post.weight", {s}, false);
    tensor("encoder.ln_post.bias", {s}, false);
    block("encoder.blocks.0.", false);
    tensor("decoder.positional_embedding", {s, textCtx}, false);
    tensor("decoder.token_embedding.weight", {s, vocab}, true);
    tensor("decoder.ln.weight", {s}, false);
    tensor("decoder.ln.bias", {s}, false);
    block("decoder.blocks.0.", true);
}

std::optional<SpeechUpdate> lastUpdate(LocaleRecognizer& recognizer, const std::vector<float>& sound) {
    std::promise<SpeechUpdate> ended;
    std::atomic<bool> once{false};
    auto request = std::make_shared<SpeechRequest>();
    auto task = recognizer.recognize(request, [&](const SpeechUpdate& u) {
        if ((u.final || u.error) && !once.exchange(true)) ended.set_value(u);
    });
    AudioChunk c;
    c.sampleRate = 16000;
    c.channels = 1;
    c.samples = sound;
    request->append(c);
    request->endAudio();
    auto result = ended.get_future();
    if (result.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return std::nullopt;
    return result.get();
}

TEST(Whisper, InstalledModelsServeTheirLanguage) {
    if (!LinuxSpeechRecognizer::whisperBuilt()) GTEST_SKIP() << "built without whisper.cpp";
    QTemporaryDir models;
    writeTinyModel(QDir(models.path()).filePath("de_DE.bin"));
    QFile(QDir(models.path()).filePath("en-US.bin")).open(QIODevice::WriteOnly); // not a model
    QFile(QDir(models.path()).filePath("notes.txt")).open(QIODevice::WriteOnly);
    LinuxSpeechRecognizer speech(models.path());
    EXPECT_EQ(speech.supportedLocales(), (QStringList{"de-DE", "en-US"}));

    auto german = speech.recognizer("de-DE");
    ASSERT_TRUE(german);
    EXPECT_EQ(german->locale(), "de-DE");
    const auto clip = clips::load();
    ASSERT_FALSE(clip.empty());
    const auto heard = lastUpdate(*german, clip[1].samples);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->final);
    EXPECT_FALSE(heard->error);

    // Its words are timed where the speech begins, after seconds of silence it did not keep.
    std::vector<float> padded(16000 * 3, 0.0f);
    padded.insert(padded.end(), clip[1].samples.begin(), clip[1].samples.end());
    const clips::Heard timed = clips::hear(*german, padded, 1.0);
    ASSERT_FALSE(timed.finalFrom.empty());
    ASSERT_TRUE(timed.finalFrom.front());
    EXPECT_NEAR(*timed.finalFrom.front(), 3.0 + clips::speechStart(clip[1].samples), 0.1);

    // A file in the folder that is no model stops recognition with the missing-model error.
    const auto broken = lastUpdate(*speech.recognizer("en-US"), clip[1].samples);
    ASSERT_TRUE(broken && broken->error);
    EXPECT_EQ(broken->error->code(), SpeechError::Code::modelUnavailable);
}

} // namespace
} // namespace vx
