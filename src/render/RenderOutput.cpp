#include "render/RenderOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

void printRenderError(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool writeStdout(const QByteArray& data) {
    const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), stdout) == size_t(data.size()) &&
                    std::fflush(stdout) == 0;
    if (!ok) printRenderError(QStringLiteral("write failed: standard output"));
    return ok;
}

QString privateRenderFolder(const QString& root, QString* error) {
    const QString base = root.isEmpty() ? QDir::tempPath() : root;
    const QString path = QDir(base).filePath(QStringLiteral("velantrix-%1").arg(::getuid()));
    QFileInfo info(path);
    if (!info.exists() && !QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot create the folder %1").arg(path);
        return {};
    }
    info.refresh();
    // Someone else's folder or a link planted in a shared temporary folder could redirect the file.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid() || (info.permissions() & others)) {
        *error = QStringLiteral("%1 is not a private folder of this user").arg(path);
        return {};
    }
    return path;
}

namespace {

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies `input` into `fd`; false with `error` set when it fails or passes `limit`.
bool copyInput(int input, int fd, qint64 limit, QString* error) {
    char buffer[1 << 16];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = QStringLiteral("reading the input: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (n == 0) return true;
        total += n;
        if (total > limit) {
            *error = QStringLiteral("the input holds more than %1 bytes").arg(limit);
            return false;
        }
        if (!writeAll(fd, buffer, n)) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
}

} // namespace

QString keepInput(const QString& root, const QString& fileName, qint64 limit, QString* error, int input) {
    const QString folder = privateRenderFolder(root, error);
    if (folder.isEmpty()) return {};
    const QString path = QDir(folder).filePath(fileName);
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    const bool copied = copyInput(input, fd, limit, error);
    const bool closed = ::close(fd) == 0;
    if (copied && !closed) *error = QString::fromLocal8Bit(std::strerror(errno));
    if (copied && closed) return path;
    ::unlink(name.constData());
    *error = path + QStringLiteral(": ") + *error;
    return {};
}

int writeRender(const QImage& image, const RenderOutput& output) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty()) {
        printRenderError(QStringLiteral("render failed"));
        return 1;
    }
    if (output.toStdout) {
        return writeStdout(png) ? 0 : 1;
    }
    QString error;
    const QString folder = privateRenderFolder(output.root, &error);
    if (folder.isEmpty()) {
        printRenderError(QStringLiteral("write failed: ") + error);
        return 1;
    }
    const QString path = QDir(folder).filePath(output.fileName);
    // Written beside the target and renamed over it: a reader never sees half a picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        printRenderError(QStringLiteral("write failed: ") + file.errorString());
        return 1;
    }
    std::printf("%s\n", QFileInfo(path).absoluteFilePath().toLocal8Bit().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace vx
