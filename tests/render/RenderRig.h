#pragma once
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <optional>
#include <unistd.h>

namespace vx::test {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The built program with a private HOME and temporary folder, and no display.
struct RenderRig {
    QTemporaryDir home;
    QString tmp() const { return QDir(home.path()).filePath("tmp"); }
    QString folder() const { return QDir(tmp()).filePath(QStringLiteral("velantrix-%1").arg(::getuid())); }
    RenderRig() { QDir(home.path()).mkdir("tmp"); }

    struct Extras {
        QByteArray input;   // the program's whole standard input
        QString display;    // its DISPLAY, none when empty
        QString outputFile; // takes standard output instead of the pipe, when given
        bool sessionless;   // no XDG_RUNTIME_DIR, as under cron or in a bare container
    };
    ProgramRun run(const QStringList& args, const Extras& extras = {}) const {
        QProcess p;
        if (!extras.outputFile.isEmpty()) p.setStandardOutputFile(extras.outputFile);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TMPDIR", tmp());
        env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
        if (extras.sessionless)
            env.remove("XDG_RUNTIME_DIR");
        else
            env.insert("XDG_RUNTIME_DIR", home.path());
        env.remove("DISPLAY");
        if (!extras.display.isEmpty()) env.insert("DISPLAY", extras.display);
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("velantrix"), args);
        p.waitForStarted();
        p.write(extras.input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }
};

// Width and height from the PNG header, or nothing when the data is not a PNG.
inline std::optional<QSize> pngSize(const QByteArray& data) {
    if (!data.startsWith("\x89PNG\r\n\x1a\n") || data.size() < 24) return std::nullopt;
    const auto be = [&](int at) {
        return (quint32(quint8(data[at])) << 24) | (quint32(quint8(data[at + 1])) << 16) |
               (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
    };
    return QSize(int(be(16)), int(be(20)));
}

// Whether the sample drawing's colour shows within `reach` pixels of `at`.
inline bool inkNear(const QImage& image, QPoint at, int reach = 6) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (c.red() > 200 && c.green() < 130 && c.blue() > 90) return true;
        }
    return false;
}

} // namespace vx::test
