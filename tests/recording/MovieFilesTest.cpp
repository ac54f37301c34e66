#include "recording/MovieFiles.h"
#include "recording/StageRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vx;
using vx::test::put;

namespace {
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
mode_t mode(const QString& path) {
    struct stat st;
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// While it lives no file of this process grows past `bytes`: the write that crosses the limit is
// cut short and the next one refused, as on a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};
} // namespace

TEST(MovieFiles, RecordingsInProgressLiveInAPrivateFolder) {
    QTemporaryDir root;
    const QString folder = recordingFolder(root.path());
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(recordingFolder(root.path()), folder);
    // A folder of that name that others can use is not taken.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString other = recordingFolder(root.path());
    EXPECT_NE(other, folder);
    EXPECT_EQ(mode(other), 0700u);
    EXPECT_THROW(recordingFolder(root.filePath("missing/deeper")), RecorderError);
}

TEST(MovieFiles, SavingReplacesATargetOnlyOnceTheMovieIsInPlace) {
    QTemporaryDir here;
    QTemporaryDir there(QDir("/dev/shm").exists() ? "/dev/shm/velantrix-test-XXXXXX" : QString());
    struct Case {
        const char* what;
        QString target;
    };
    const Case cases[] = {{"same file system", here.filePath("saved.mov")},
                          {"another file system", there.filePath("saved.mov")}};
    for (const Case& c : cases) {
        const QString movie = here.filePath("Velantrix-1.mov");
        put(movie, "new movie");
        put(c.target, "old movie");
        EXPECT_TRUE(placeMovie(here.filePath("missing.mov"), c.target)) << c.what; // nothing to move
        EXPECT_EQ(contents(c.target), "old movie") << c.what;
        EXPECT_FALSE(placeMovie(movie, c.target).has_value()) << c.what;
        EXPECT_EQ(contents(c.target), "new movie") << c.what;
        EXPECT_FALSE(QFile::exists(movie)) << c.what;
        EXPECT_EQ(QDir(QFileInfo(c.target).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"saved.mov"})
            << c.what; // no temporary copy left behind
    }
}

TEST(MovieFiles, SubtitlesGoBesideTheMovieButNeverOverAnotherFile) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("Velantrix 2025-03-14 at 09.05.30.mov");
    EXPECT_EQ(subtitlesPath(movie), dir.filePath("Velantrix 2025-03-14 at 09.05.30.srt"));
    const QString text = "1\n00:00:01,000 --> 00:00:02,000\nGrüße\n";
    EXPECT_EQ(writeSubtitlesBeside(movie, text), subtitlesPath(movie));
    EXPECT_EQ(contents(subtitlesPath(movie)), text.toUtf8());
    EXPECT_FALSE(writeSubtitlesBeside(movie, "other")); // this save didn't write that one
    EXPECT_EQ(contents(subtitlesPath(movie)), text.toUtf8());
    EXPECT_FALSE(writeSubtitlesBeside(dir.filePath("gone/x.mov"), text));
}

// The system's own reason reaches the presenter, and nothing already at the target is lost.
TEST(MovieFiles, ACopyOrSubtitlesTheDiskRefusesSayWhyAndReplaceNothing) {
    constexpr qint64 kBlock = 4 << 20; // what the copy reads at a time
    struct Case {
        const char* what;
        qint64 size;  // of what is written
        rlim_t limit; // how far the target may grow
        bool subtitles;
    };
    const Case cases[] = {
        {"a movie refused in the middle of a block", kBlock + kBlock / 2, kBlock / 4, false},
        {"a movie refused only at its last few bytes", kBlock + 100, kBlock + 10, false},
        {"subtitles refused", 1000, 100, true},
    };
    const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("Velantrix-1.mov");
        const QString target = dir.filePath(c.subtitles ? "talk.srt" : "talk.mov");
        const QByteArray bytes(c.size, 'x');
        put(source, bytes);
        put(target, "kept");
        std::optional<QString> error;
        {
            FileSizeLimit full(c.limit);
            error =
                c.subtitles ? writeSubtitles(target, QString::fromLatin1(bytes)) : copyFile(source, target);
        }
        EXPECT_EQ(error, reason);
        EXPECT_EQ(contents(target), "kept");
        EXPECT_EQ(contents(source), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2u) << "a copy was left";
    }
}
