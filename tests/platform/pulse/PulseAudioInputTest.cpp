// The sound capture backend against the test desktop's sound server: a null sink as the output
// and a 300 Hz sine source as the only microphone.
#include "platform/pulse/PulseAudioInput.h"
#include "platform/pulse/Tone.h"
#include "support/DesktopKit.h"

#include <QMutex>
#include <cmath>

using namespace vx;
using namespace vx::desktoptest;

namespace {

// Collects what a stream delivers, from the backend's thread.
struct Heard {
    mutable QMutex mutex;
    std::vector<AudioChunk> chunks;
    AudioInput::ChunkHandler handler() {
        return [this](AudioChunk c) {
            QMutexLocker lock(&mutex);
            chunks.push_back(std::move(c));
        };
    }
    double seconds() const {
        QMutexLocker lock(&mutex);
        double s = 0;
        for (const auto& c : chunks)
            s += c.seconds();
        return s;
    }
    // RMS of what arrived after the first `skip` seconds of sound.
    double rms(double skip = 0) const {
        QMutexLocker lock(&mutex);
        double sum = 0, seen = 0;
        qint64 n = 0;
        for (const auto& c : chunks) {
            for (qint64 f = 0; f < c.frames(); ++f, seen += 1.0 / c.sampleRate) {
                if (seen < skip) continue;
                for (int ch = 0; ch < c.channels; ++ch)
                    sum += double(c.samples[f * c.channels + ch]) * c.samples[f * c.channels + ch];
                n += c.channels;
            }
        }
        return n ? std::sqrt(sum / double(n)) : 0;
    }
    void clear() {
        QMutexLocker lock(&mutex);
        chunks.clear();
    }
    bool waitFor(double seconds) {
        return waitUntil([&] { return this->seconds() >= seconds; }, 15000);
    }
};

double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(PulseAudioInput, ListsMicrophonesButNoMonitors) {
    PulseAudioInput input;
    const auto mics = input.microphones();
    ASSERT_EQ(mics.size(), 1);
    EXPECT_EQ(mics[0].id, "vx_mic");
    EXPECT_EQ(input.defaultMicrophone(), "vx_mic");
}

TEST(PulseAudioInput, MicrophoneDeliversTimedSound) {
    PulseAudioInput input;
    Heard heard;
    const double opened = steadyNow();
    auto stream = input.openMicrophone({}, 48000, 2, heard.handler(), {});
    ASSERT_TRUE(heard.waitFor(1.0));
    stream.reset();
    const double closed = steadyNow();
    EXPECT_NEAR(heard.rms(), 0.35, 0.1); // the sine source
    QMutexLocker lock(&heard.mutex);
    const auto& c = heard.chunks;
    EXPECT_EQ(c.front().sampleRate, 48000);
    EXPECT_EQ(c.front().channels, 2);
    EXPECT_GT(c.front().at, opened - 3.0); // the sine source reports a latency of about 2 s
    EXPECT_LT(c.back().at, closed);
    for (std::size_t i = 1; i < c.size(); ++i) // back to back on the steady clock
        EXPECT_NEAR(c[i].at, c[i - 1].at + c[i - 1].seconds(), 0.001) << i;
}

TEST(PulseAudioInput, FailuresSayWhat) {
    PulseAudioInput input;
    try {
        input.openMicrophone("no_such_mic", 48000, 2, [](AudioChunk) {}, {});
        ADD_FAILURE() << "an unknown microphone opened";
    } catch (const AudioInputError& e) {
        EXPECT_EQ(e.code(), AudioInputError::Code::NoDevice);
        EXPECT_EQ(e.description(), "The chosen microphone isn't connected.");
    }
    PulseAudioInput nowhere("unix:/nonexistent/velantrix-test");
    EXPECT_TRUE(nowhere.microphones().isEmpty());
    try {
        nowhere.openComputerSound({}, 48000, 2, [](AudioChunk) {}, {});
        ADD_FAILURE() << "a stream opened without a server";
    } catch (const AudioInputError& e) {
        EXPECT_EQ(e.code(), AudioInputError::Code::NoServer);
        EXPECT_TRUE(e.description().startsWith("Velantrix couldn't reach the sound server (")) << e.what();
    }
}

TEST(PulseAudioInput, ComputerSoundTakesOtherProgramsPlayback) {
    Tone tone(440);
    struct Case {
        const char* what;
        std::function<ComputerSound(qint64 player)> which;
        std::function<qint64(qint64 player)> ownPid;
        bool hears;
    };
    const Case cases[] = {
        {"everything", [](qint64) { return ComputerSound{}; }, [](qint64) { return qint64(1); }, true},
        {"everything but our own", [](qint64) { return ComputerSound{}; },
         [](qint64 player) { return player; }, false},
        {"that application",
         [](qint64 player) {
             return ComputerSound{ComputerSound::Kind::application, player};
         },
         [](qint64) { return qint64(1); }, true},
        {"another application",
         [](qint64 player) {
             return ComputerSound{ComputerSound::Kind::application, player + 100000};
         },
         [](qint64) { return qint64(1); }, false},
        {"no application",
         [](qint64) {
             return ComputerSound{ComputerSound::Kind::application, std::nullopt};
         },
         [](qint64) { return qint64(1); }, false},
    };
    for (const Case& c : cases) {
        PulseAudioInput input({}, c.ownPid(tone.pid()));
        Heard heard;
        auto stream = input.openComputerSound(c.which(tone.pid()), 48000, 2, heard.handler(), {});
        // A null sink hands its sound out well ahead of time, so the first seconds may be silent.
        ASSERT_TRUE(heard.waitFor(c.hears ? 4.0 : 2.0)) << c.what;
        stream.reset();
        if (c.hears)
            EXPECT_NEAR(heard.rms(2.5), 0.35, 0.1) << c.what;
        else
            EXPECT_LT(heard.rms(), 0.01) << c.what;
    }
}

TEST(PulseAudioInput, ComputerSoundFollowsStreamsAndSwitchesWithoutAGap) {
    PulseAudioInput input;
    Heard heard;
    auto stream = input.openComputerSound({}, 48000, 2, heard.handler(), {});
    ASSERT_TRUE(heard.waitFor(1.0));
    EXPECT_LT(heard.rms(), 0.01); // nothing plays yet
    auto tone = std::make_unique<Tone>(1000);
    ASSERT_TRUE(heard.waitFor(6.0));
    EXPECT_NEAR(heard.rms(4.5), 0.35, 0.1); // a stream that came later is heard
    const double before = heard.seconds();
    stream->setComputerSound({ComputerSound::Kind::application, tone->pid() + 100000});
    ASSERT_TRUE(heard.waitFor(before + 3.5));
    stream.reset();
    EXPECT_LT(heard.rms(before + 3.0), 0.01); // another application's sound only
    QMutexLocker lock(&heard.mutex);
    const auto& c = heard.chunks;
    for (std::size_t i = 1; i < c.size(); ++i)
        EXPECT_NEAR(c[i].at, c[i - 1].at + c[i - 1].seconds(), 0.001) << i;
}
