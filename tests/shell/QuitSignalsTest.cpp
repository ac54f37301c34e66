#include "shell/QuitSignals.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

using namespace vx;

TEST(QuitSignals, TermAndIntAskForAPlainQuitOnTheMainThread) {
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &before);
    {
        QuitSignals handlers;
        ASSERT_TRUE(handlers.isInstalled());
        EXPECT_FALSE(QuitSignals().isInstalled()) << "one owner per process";
        QSignalSpy quit(&handlers, &QuitSignals::quitRequested);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        EXPECT_TRUE(quit.isEmpty()) << "nothing runs inside the handler";
        ASSERT_TRUE(quit.wait(2000));
        if (quit.size() < 2) ASSERT_TRUE(quit.wait(2000));
        EXPECT_EQ(quit.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(quit.at(1).at(0).toInt(), SIGINT);
    }
    // The earlier disposition comes back.
    struct sigaction now {};
    ::sigaction(SIGTERM, &before, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}
