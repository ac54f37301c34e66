#include "platform/desktop/CrashMarkers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vx;

namespace {

struct Collected {
    std::vector<CrashReport> reports;
    int deliveries = 0;
};

// Subscribes as the next launch would and gives the event loop a moment to hand reports over.
Collected nextLaunch(const QString& folder) {
    auto collected = std::make_shared<Collected>();
    CrashMarkers markers(folder);
    markers.subscribe("next", [collected](std::vector<CrashReport> reports) {
        ++collected->deliveries;
        collected->reports = std::move(reports);
    });
    EXPECT_EQ(collected->deliveries, 0) << "never from within subscribe";
    QCoreApplication::processEvents();
    return *collected;
}

// Killed by the signal, or ended by a sanitizer's own report of it.
bool endedAbnormally(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

QStringList markers(const QString& folder) {
    return QDir(folder).entryList({"*.crash"}, QDir::Files);
}

} // namespace

TEST(CrashMarkers, ACrashIsReportedAtTheNextLaunch) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("crashes");
        EXPECT_EXIT(
            {
                CrashMarkers crashing(folder);
                crashing.subscribe("1.2.0 (120)\nsecond line", {});
                std::raise(c.signal);
            },
            endedAbnormally, "")
            << c.name;
        const QStringList left = markers(folder);
        ASSERT_EQ(left.size(), 1) << c.name;
        QFile marker(QDir(folder).filePath(left[0]));
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(marker.readAll(), QByteArray("1.2.0 (120)second line\n") + c.name + "\nunknown\n");
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther), 0);

        const Collected next = nextLaunch(folder);
        EXPECT_EQ(next.deliveries, 1) << c.name;
        EXPECT_EQ(next.reports,
                  (std::vector<CrashReport>{{"1.2.0 (120)second line", std::nullopt, c.signal}}));
        EXPECT_TRUE(markers(folder).isEmpty()) << "read once, then removed";
    }
}

TEST(CrashMarkers, ARunThatEndsNormallyLeavesNothing) {
    QTemporaryDir dir;
    {
        CrashMarkers run(dir.path());
        run.subscribe("120", {});
        EXPECT_EQ(markers(dir.path()).size(), 1) << "the marker is opened in advance";
    }
    EXPECT_TRUE(markers(dir.path()).isEmpty());
    // An empty marker (a run killed without a crash) is cleared and reports nothing.
    QFile(dir.filePath("1-0.crash")).open(QIODevice::WriteOnly);
    EXPECT_EQ(nextLaunch(dir.path()).deliveries, 0);
    EXPECT_TRUE(markers(dir.path()).isEmpty());
}

TEST(CrashMarkers, TheMarkerOfARunningCopyIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("running.crash");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("120\nSIGSEGV\nunknown\n");
    file.flush();
    ASSERT_EQ(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(nextLaunch(dir.path()).deliveries, 0);
    EXPECT_TRUE(QFile::exists(path));

    file.close(); // that copy crashed: the lock is gone, the marker stays
    const Collected next = nextLaunch(dir.path());
    EXPECT_EQ(next.reports, (std::vector<CrashReport>{{"120", std::nullopt, SIGSEGV}}));
}
