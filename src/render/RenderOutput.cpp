#include "render/RenderOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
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
