#include "CaptionsRig.h"
#include "captions/CaptionRouter.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct Made {
    std::shared_ptr<SpeechRequest> request;
    int number;
    CaptionSpeaker speaker;
    double replayed;
};

// What a request received, as (value, seconds) runs.
std::vector<std::pair<float, double>> runs(const std::shared_ptr<SpeechRequest>& request) {
    std::vector<std::pair<float, double>> out;
    for (float v : request->take(0).samples) {
        if (out.empty() || out.back().first != v) out.push_back({v, 0});
        out.back().second += 1.0 / 16000;
    }
    for (auto& r : out)
        r.second = std::round(r.second * 100) / 100;
    return out;
}

struct RouterTest : ::testing::Test {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    CaptionRouter router{clock};
    std::vector<Made> made;
    RouterTest() {
        router.onRecognition = [this](auto request, int number, CaptionSpeaker speaker, double replayed) {
            made.push_back({request, number, speaker, replayed});
        };
    }
    void heard(bool speech) {
        if (speech) {
            router.gate.lastSpeech = clock->now();
            router.gate.quietInARow = 0;
        } else {
            ++router.gate.quietInARow;
        }
        router.followVoice();
    }
};

TEST_F(RouterTest, WithoutTheOthersEverythingGoesToThePresenter) {
    router.begin(false);
    router.takeMicrophone(tone(0.5, 1));
    router.takeMeeting(tone(0.5, 2));
    heard(true);
    router.takeMicrophone(tone(0.25, 3));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(router.speaker, CaptionSpeaker::presenter);
    EXPECT_EQ(runs(made[0].request), (std::vector<std::pair<float, double>>{{1, 0.5}, {3, 0.25}}));
    EXPECT_EQ(router.heldMeeting.pieces.size(), 1u); // held, never recognised
}

TEST_F(RouterTest, OthersTakeOverWithTheirHeldSoundAndGiveBack) {
    router.begin(true);
    for (int i = 0; i < 4; ++i)
        router.takeMeeting(tone(0.5, float(10 + i))); // 2 s of the call, 1.5 s of it held
    router.takeMicrophone(tone(0.5, 1));
    heard(true);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].speaker, CaptionSpeaker::others);
    EXPECT_EQ(made[1].number, 2);
    EXPECT_DOUBLE_EQ(made[1].replayed, 1.5);
    EXPECT_TRUE(made[0].request->audioEnded());
    EXPECT_EQ(runs(made[1].request),
              (std::vector<std::pair<float, double>>{{11, 0.5}, {12, 0.5}, {13, 0.5}}));

    // While the others speak, the microphone is held and the call is recognised.
    router.takeMicrophone(tone(0.5, 2));
    router.takeMicrophone(tone(0.5, 3));
    router.takeMeeting(tone(0.5, 20));
    EXPECT_EQ(runs(made[1].request), (std::vector<std::pair<float, double>>{{20, 0.5}}));

    // The second quiet analysis in a row gives the request back at once, with 0.8 s of the microphone.
    heard(false);
    EXPECT_EQ(made.size(), 2u);
    heard(false);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].speaker, CaptionSpeaker::presenter);
    EXPECT_DOUBLE_EQ(made[2].replayed, 1.0);
    EXPECT_EQ(runs(made[2].request), (std::vector<std::pair<float, double>>{{2, 0.5}, {3, 0.5}}));
}

TEST_F(RouterTest, OthersLoseTheRequestOnceTheirSpeechIsOlderThan1200ms) {
    router.begin(true);
    heard(true);
    ASSERT_EQ(made.size(), 2u);
    clock->advance(1.19);
    router.takeMicrophone(tone(0.1, 1));
    EXPECT_EQ(made.size(), 2u);
    clock->advance(0.02);
    router.takeMicrophone(tone(0.1, 2));
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].speaker, CaptionSpeaker::presenter);
    EXPECT_EQ(runs(made[2].request), (std::vector<std::pair<float, double>>{{1, 0.1}, {2, 0.1}}));
}

TEST_F(RouterTest, AfterFinishNothingIsRecognisedAndNumbersKeepGrowing) {
    router.begin(true);
    auto first = made[0].request;
    router.finish();
    EXPECT_TRUE(first->audioEnded());
    EXPECT_EQ(router.request, nullptr);
    router.takeMicrophone(tone(0.5, 1));
    heard(true);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_TRUE(first->take(0).samples.empty());

    router.begin(false);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].number, 2);
    EXPECT_EQ(made[1].replayed, 0.0); // held sound of the idle router was dropped
}

TEST(HeldAudio, KeepsTheNewestPiecesThatCoverItsLength) {
    struct Case {
        std::vector<double> lengths;
        std::vector<int> kept; // indexes of the pieces left
    } cases[] = {
        {{0.5, 0.5, 0.5, 0.5}, {1, 2, 3}},
        {{0.4, 0.4, 0.4, 0.4, 0.4}, {1, 2, 3, 4}}, // 1.6 s: dropping the oldest would leave 1.2
        {{0.5, 2.0}, {1}},                         // a long piece replaces everything before it
        {{3.0}, {0}},                              // a single piece is always kept
        {{0.2, 0.0, 0.3}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        HeldAudio<int> held{1.5};
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            held.hold(int(i), c.lengths[i]);
        EXPECT_EQ(held.pieces, c.kept);
        double sum = 0;
        for (double l : held.lengths)
            sum += l;
        EXPECT_DOUBLE_EQ(held.total, sum);
        EXPECT_EQ(held.pieces.size(), held.lengths.size());
    }
}

TEST(HeldAudio, BufferSeconds) {
    EXPECT_DOUBLE_EQ(bufferSeconds(tone(0.25, 0)), 0.25);
    AudioChunk stereo;
    stereo.sampleRate = 48000;
    stereo.channels = 2;
    stereo.samples.assign(48000, 0);
    EXPECT_DOUBLE_EQ(bufferSeconds(stereo), 0.5);
    AudioChunk noRate = stereo;
    noRate.sampleRate = 0;
    EXPECT_EQ(bufferSeconds(noRate), 0.0);
    AudioChunk noChannels = stereo;
    noChannels.channels = 0;
    EXPECT_EQ(bufferSeconds(noChannels), 0.0);
}

} // namespace
} // namespace vx
