#include "render/RenderOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vx {
namespace {

// A pipe holding `bytes`, its reading end returned.
int pipeWith(const QByteArray& bytes) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    EXPECT_EQ(::write(fds[1], bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fds[1]);
    return fds[0];
}

TEST(RenderOutput, KeptInputStopsAtItsLimitAndLeavesNoPartialFile) {
    QTemporaryDir root;
    const QByteArray bytes("0123456789a");
    for (const qint64 limit : {qint64(11), qint64(10)}) {
        const int input = pipeWith(bytes);
        QString error;
        const QString path = keepInput(root.path(), "kept.mp4", limit, &error, input);
        ::close(input);
        const QString where = QDir(privateRenderFolder(root.path(), &error)).filePath("kept.mp4");
        if (limit == 11) {
            ASSERT_EQ(path, where) << error.toStdString();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        } else {
            EXPECT_TRUE(path.isEmpty());
            EXPECT_TRUE(error.contains("more than 10 bytes")) << error.toStdString();
            EXPECT_FALSE(QFile::exists(where));
        }
    }
}

} // namespace
} // namespace vx
