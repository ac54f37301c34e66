#include "recording/MovieFiles.h"
#include "recording/StageRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
