#pragma once
#include "support/DesktopKit.h"

#include <QTemporaryDir>

namespace vx::desktoptest {

// A tone that another program plays into the default sink for as long as the test needs it.
class Tone {
public:
    explicit Tone(int hertz) {
        wav_ = dir_.filePath(QString("tone-%1.wav").arg(hertz));
        EXPECT_EQ(run("sox", {"-n", "-r", "48000", "-c", "2", wav_, "synth", "30", "sine",
                              QString::number(hertz), "vol", "0.5"}),
                  0);
        player_.start("paplay", {"--client-name=tone", wav_});
        EXPECT_TRUE(player_.waitForStarted());
        // The stream is there once the server lists it.
        EXPECT_TRUE(waitUntil([] {
            return output("pactl", {"list", "short", "sink-inputs"}).contains("protocol");
        }));
    }
    ~Tone() {
        player_.kill();
        player_.waitForFinished();
    }
    qint64 pid() const { return player_.processId(); }

private:
    QTemporaryDir dir_;
    QString wav_;
    QProcess player_;
};

} // namespace vx::desktoptest
