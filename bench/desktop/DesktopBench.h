#pragma once
// What the desktop benchmarks share: they run the built program inside scripts/desktop-session.
#include "support/DesktopKit.h"
#include "support/DesktopProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace vx::desktoptest {

// False (said on stderr) when there is no desktop to run on.
inline bool insideDesktopSession() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    std::fprintf(stderr, "run inside scripts/desktop-session\n");
    return false;
}

// Points `velantrix` at the program to run: the first argument, else the one the build put beside
// the benchmarks. False (said on stderr) outside a desktop session or when it is not built.
inline bool aimAtProgram(Program& velantrix, int argc, char** argv) {
    if (!insideDesktopSession()) return false;
    const QString program =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../velantrix"));
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "no program at %s (build the velantrix target)\n", qPrintable(program));
        return false;
    }
    velantrix.path = program;
    return true;
}

// User and system CPU seconds of a process so far, all its threads; negative when it is gone.
inline double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// User and system CPU seconds so far of each of a process's threads, summed by thread name; the
// main thread is "main". Empty when the process is gone.
inline std::map<QString, double> threadSeconds(qint64 pid) {
    std::map<QString, double> seconds;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue; // ended meanwhile
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open < 0 || fields.size() < 13) continue;
        const QString name =
            tid == QString::number(pid) ? QStringLiteral("main") : QString::fromUtf8(text.mid(open + 1, close - open - 1));
        seconds[name] += double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

// The X server of this desktop session, which started it beside this process; -1 when it is not
// found.
inline qint64 xServerPid() {
    const QString parent = QString::number(getppid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open < 0 || fields.size() < 2) continue;
        if (text.mid(open + 1, close - open - 1) == "Xvfb" && fields[1] == parent.toLatin1())
            return pid.toLongLong();
    }
    return -1;
}

// The process's CPU seconds per second over `seconds`, as a ratio to one core, after waiting
// `settle` seconds; negative when it is gone.
inline double coreShare(qint64 pid, double settle, double seconds) {
    QThread::msleep(int(settle * 1000));
    const double before = cpuSeconds(pid);
    QThread::msleep(int(seconds * 1000));
    const double after = cpuSeconds(pid);
    return before < 0 || after < 0 ? -1 : (after - before) / seconds;
}

// The first visible window with exactly this title, waiting for it.
inline QString windowTitled(const QString& title) {
    return QString::fromLatin1(
               output("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, 20000))
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

// An xterm that keeps printing numbered lines, unfocused, at `geometry`.
inline Xterm::Options scrollingText(const QString& geometry) {
    return {.geometry = geometry,
            .command = {"sh", "-c",
                        "i=0; while :; do i=$((i+1)); echo \"line $i of scrolling text\"; sleep 0.02; done"},
            .focus = false};
}

// Puts the window (an xdotool id) on stage with the share-window shortcut.
inline void shareWindow(const QString& window) {
    output("xdotool", {"windowactivate", "--sync", window});
    QThread::msleep(300);
    output("xdotool", {"key", "ctrl+alt+Tab"});
}

struct Memory {
    double rss = -1; // MB
    double hwm = -1; // MB, the peak so far
};

// A process's resident memory from /proc/PID/status; negative when it is gone.
inline Memory memoryOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Memory m;
    if (!status.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        if (fields[0] == "VmRSS:") m.rss = fields[1].toDouble() / 1024;
        if (fields[0] == "VmHWM:") m.hwm = fields[1].toDouble() / 1024;
    }
    return m;
}

// Starts the program and returns its process id once its stage window shows; -1 (said on stderr)
// when it does not.
inline qint64 startWithStage(Program& velantrix) {
    const QProcess& copy = velantrix.start();
    if (copy.state() != QProcess::Running ||
        windowTitled(QStringLiteral("Velantrix: Share This Window")).isEmpty()) {
        std::fprintf(stderr, "the program showed no stage window\n");
        return -1;
    }
    return copy.processId();
}

} // namespace vx::desktoptest
