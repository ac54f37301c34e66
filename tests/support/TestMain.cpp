#include <gtest/gtest.h>
#include <QApplication>

// Every test executable gets a QApplication, so widgets, fonts and the event loop work.
// Unit tests run on the offscreen platform (set by CTest); desktop tests on the session's display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
