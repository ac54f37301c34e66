#include "IdleRig.h"
#include "idle/IdleVideo.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

QImage solid(QColor colour) {
    QImage img(16, 9, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

struct IdleVideoFixture : ::testing::Test, IdleRig {
    std::unique_ptr<IdleVideo> video;
    int posters = 0;
    int frames = 0;
    void SetUp() override {
        video = std::make_unique<IdleVideo>(platform(), QSize(640, 360));
        video->onPoster = [this] { ++posters; };
        video->onFrame = [this] { ++frames; };
        sim.videoDecoder->setPicture("/a.mp4", solid(Qt::red));
        sim.videoDecoder->setPicture("/b.mp4", solid(Qt::blue));
    }
};

TEST_F(IdleVideoFixture, OnlyTheCurrentFilesPosterIsTaken) {
    video->setFile(QString("/a.mp4"));
    video->setFile(QString("/b.mp4"));
    settle(); // both answers arrive, the first one late
    EXPECT_EQ(posters, 1);
    EXPECT_EQ(video->poster().pixelColor(0, 0), QColor(Qt::blue));

    video->setFile(QString("/a.mp4"));
    EXPECT_TRUE(video->poster().isNull()); // dropped at once
    video->setFile(std::nullopt);
    settle();
    EXPECT_TRUE(video->poster().isNull());
    EXPECT_EQ(sim.videoDecoder->openLoops(), 0);
}

TEST_F(IdleVideoFixture, PlaysOnlyWhileTheIdleScreenShows) {
    video->setFile(QString("/a.mp4"));
    sim.videoDecoder->deliverFrames();
    EXPECT_EQ(frames, 0);
    video->setShowing(true);
    sim.videoDecoder->deliverFrames();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(video->frame().pixelColor(0, 0), QColor(Qt::red));
    video->setShowing(false); // a picture went on stage
    EXPECT_EQ(sim.videoDecoder->paused("/a.mp4"), true);

    video->setFile(QString("/b.mp4"));
    EXPECT_TRUE(video->frame().isNull());
    EXPECT_EQ(sim.videoDecoder->paused("/b.mp4"), true);
    EXPECT_EQ(sim.videoDecoder->openLoops(), 1);
}

} // namespace
} // namespace vx
