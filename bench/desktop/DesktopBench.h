#pragma once
// What the desktop benchmarks share: they run the built program inside scripts/desktop-session.
#include "support/DesktopKit.h"
#include "support/DesktopProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace vx::desktoptest {

// Points `velantrix` at the program to run: the first argument, else the one the build put beside
// the benchmarks. False (said on stderr) outside a desktop session or when it is not built.
inline bool aimAtProgram(Program& velantrix, int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run inside scripts/desktop-session\n");
        return false;
    }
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

// The first visible window with exactly this title, waiting for it.
inline QString windowTitled(const QString& title) {
    return QString::fromLatin1(
               output("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, 20000))
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

} // namespace vx::desktoptest
