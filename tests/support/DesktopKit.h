#pragma once
// What the desktop tests share: other programs of the test desktop, waiting on the event loop,
// xdotool, xterms and colour probes.
#include "base/Async.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace vx::desktoptest {

// Runs a program of the test desktop to its end; its exit code.
inline int run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

inline bool succeeds(const QString& program, const QStringList& args) {
    return run(program, args) == 0;
}

// A program's standard output, or nothing when it does not finish in time.
inline QByteArray output(const QString& program, const QStringList& args, int ms = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput();
}

// Drives the session's pointer and keyboard through XTEST.
inline void xdotool(const QStringList& args) {
    ASSERT_EQ(run("xdotool", args), 0) << args.join(' ').toStdString();
}

// Runs the event loop until `done` holds or the time is up.
inline bool waitUntil(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Keeps the event loop running for a while (to see that nothing more arrives).
inline void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

// The file panel this process shows, or null.
inline QFileDialog* openSavePanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// Chooses `path` in a file panel as a presenter typing the whole path into its name field would,
// and confirms it. (selectFile leaves a focused field alone, and the panel takes focus whenever the
// window manager gets to it.) False when the panel never took the path or stayed open.
inline bool chooseInPanel(QFileDialog* panel, const QString& path) {
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return false;
    const bool taken = waitUntil([&] {
        if (panel->selectedFiles().value(0) == path) return true;
        name->setText(path);
        return false;
    });
    if (!taken) return false;
    settle(300);
    const QPointer<QFileDialog> open = panel;
    static_cast<QDialog*>(panel)->accept();
    return waitUntil([&] { return !open || !open->isVisible(); }, 5000);
}

// Runs a task on the event loop to its end.
inline void await(QCoro::Task<> task, int ms = 15000) {
    auto finished = std::make_shared<bool>(false);
    spawn(
        [](QCoro::Task<> t, std::shared_ptr<bool> f) -> QCoro::Task<> {
            co_await std::move(t);
            *f = true;
        }(std::move(task), finished),
        "test");
    ASSERT_TRUE(waitUntil([&] { return *finished; }, ms));
}

// Holds a combination down for `ms` while this process keeps handling events.
inline void hold(const QString& combo, int ms) {
    xdotool({"keydown", combo});
    settle(ms);
    xdotool({"keyup", combo});
}

// Visible X windows whose whole title is `title`.
inline QStringList windowsTitled(const QString& title) {
    const QString out = QString::fromLocal8Bit(output(
        "xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}));
    return out.split('\n', Qt::SkipEmptyParts);
}

// A jump of the pointer: a warp, no device moved.
inline void pointerTo(QPoint p) {
    xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}
// A click in the middle of `w`, made with the pointer.
inline void clickCentre(const QWidget* w) {
    pointerTo(w->mapToGlobal(w->rect().center()));
    xdotool({"click", "1"});
}
// The pointer device moving, as a hand on the mouse would.
inline void pointerBy(int dx, int dy) {
    xdotool({"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
}

// Another program recording the session's microphone (its sine source) while it lives.
class MicrophoneRecording {
public:
    MicrophoneRecording() {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start("parec", {"--device=vx_mic", "--raw"});
    }
    ~MicrophoneRecording() { stop(); }
    bool started() { return process_.waitForStarted(5000); }
    void stop() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }

private:
    QProcess process_;
};

// An xterm of another client with a known title, for the duration of a test.
class Xterm {
public:
    struct Options {
        QString geometry = QStringLiteral("80x20+50+50");
        QString colour;      // background, empty for the default
        QString windowClass; // WM_CLASS class (and, lower-cased, instance): passes for that program
        QStringList command; // runs inside it, empty for a shell
        bool focus = true;   // waits for it and activates it
    };
    explicit Xterm(const QString& title, Options options) {
        QStringList args{"-T", title, "-geometry", options.geometry, "-fa", "DejaVuSansMono"};
        if (!options.colour.isEmpty()) args << "-bg" << options.colour;
        if (!options.windowClass.isEmpty())
            args << "-name" << options.windowClass.toLower() << "-class" << options.windowClass;
        if (!options.command.isEmpty()) args << "-e" << options.command;
        process_.start("xterm", args);
        if (!options.focus) return;
        window_ = QString::fromLatin1(output("xdotool", {"search", "--sync", "--name", "^" + title + "$"}))
                      .split('\n')
                      .value(0)
                      .trimmed();
        if (!window_.isEmpty()) run("xdotool", {"windowactivate", "--sync", window_});
    }
    explicit Xterm(const QString& title) : Xterm(title, Options{}) {}
    ~Xterm() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool ok() const { return !window_.isEmpty(); }
    // Its X window id, as xdotool prints it.
    const QString& window() const { return window_; }
    // Its middle in root coordinates.
    QPoint centre() const {
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line :
             QString::fromLatin1(output("xdotool", {"getwindowgeometry", "--shell", window_})).split('\n')) {
            const auto kv = line.split('=');
            if (kv.size() != 2) continue;
            if (kv[0] == "X") x = kv[1].toInt();
            if (kv[0] == "Y") y = kv[1].toInt();
            if (kv[0] == "WIDTH") w = kv[1].toInt();
            if (kv[0] == "HEIGHT") h = kv[1].toInt();
        }
        return {x + w / 2, y + h / 2};
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QString window_;
};

// The share of pixels close to the colour, in the middle half of the picture or in all of it.
enum class Area { middle, whole };
inline double colourShare(const QImage& img, QColor colour, Area area = Area::middle) {
    const QRect r = area == Area::whole
                        ? img.rect()
                        : QRect(img.width() / 4, img.height() / 4, img.width() / 2, img.height() / 2);
    int hits = 0, total = 0;
    for (int y = r.top(); y <= r.bottom(); y += 5)
        for (int x = r.left(); x <= r.right(); x += 5) {
            const QColor c = img.pixelColor(x, y);
            ++total;
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    return total ? double(hits) / total : 0;
}

} // namespace vx::desktoptest
