#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace vx::keystest {

// Runs a program of the test desktop to its end; its exit code.
inline int run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

// Drives the keyboard of the session through XTEST.
inline void xdotool(const QStringList& args) { ASSERT_EQ(run("xdotool", args), 0) << args.join(' ').toStdString(); }

// Runs the event loop until `done` or the time is up.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Keeps the event loop running for a while (to see that nothing more arrives).
inline void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

// Holds a combination down for `ms` while this process keeps handling events, so the server's
// auto-repeat has time to send repeats.
inline void hold(const QString& combo, int ms) {
    xdotool({"keydown", combo});
    settle(ms);
    xdotool({"keyup", combo});
}

// An xterm with the focus, for the duration of a test.
class FocusedXterm {
public:
    explicit FocusedXterm(const QString& title, const QStringList& command = {}) {
        QStringList args{"-T", title, "-geometry", "80x20+50+50"};
        if (!command.isEmpty()) args << "-e" << command;
        process_.start("xterm", args);
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--name", "^" + title + "$"});
        search.waitForFinished(10000);
        window_ = QString::fromLatin1(search.readAllStandardOutput()).split('\n').value(0).trimmed();
        if (!window_.isEmpty()) run("xdotool", {"windowactivate", "--sync", window_});
    }
    ~FocusedXterm() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool ok() const { return !window_.isEmpty(); }

private:
    QProcess process_;
    QString window_;
};

} // namespace vx::keystest
