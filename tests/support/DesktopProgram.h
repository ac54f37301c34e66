#pragma once
// The built program started on the test desktop, for desktop tests and desktop benchmarks.
#include "base/AppId.h"
#include "base/Defaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace vx::desktoptest {

// Copies of the program with their own settings and runtime folder, welcomed already and with the
// presenter's view of the stage uncovered. Every copy still running at the end is stopped.
struct Program {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> copies;
    // The executable; by default the one the build put beside the tests.
    QString path = QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("velantrix");

    Program() {
        QDir(home.path()).mkpath("config/velantrix");
        // The presenter's videos folder, where the save panel starts.
        QDir(home.path()).mkpath("Videos");
        QFile dirs(QDir(home.path()).filePath("config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write(QStringLiteral("XDG_VIDEOS_DIR=\"%1/Videos\"\n").arg(home.path()).toUtf8());
        dirs.close();
        QDir(home.path()).mkpath("runtime");
        QFile::setPermissions(QDir(home.path()).filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
        env.insert("XDG_RUNTIME_DIR", QDir(home.path()).filePath("runtime"));
        // Recordings in progress and crash notes are kept here.
        env.insert("XDG_STATE_HOME", QDir(home.path()).filePath("state"));
        auto defaults = settings();
        defaults->set("welcomed", true);
        defaults->set("stageCovered", false);
        defaults->flush();
    }
    // The standard settings as the program keeps them on disk, read afresh.
    std::shared_ptr<Defaults> settings() const {
        return Defaults::atPath(
            kStandardSuite,
            QDir(home.path()).filePath(QStringLiteral("config/velantrix/%1.json").arg(kStandardSuite)));
    }
    ~Program() {
        for (auto& p : copies) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    // `channels`: what becomes of the copy's output (by default its log lines join the test's).
    QProcess& start(QStringList args = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(channels);
        p->start(path, args);
        p->waitForStarted();
        copies.push_back(std::move(p));
        return *copies.back();
    }
};

} // namespace vx::desktoptest
