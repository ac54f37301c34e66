#include "recording/MovieFiles.h"
#include "recording/StageRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {
bool isPrivateFolder(const QByteArray& path) {
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

namespace {
// Files are written unbuffered: a commit doesn't heed a failed flush of the rest.
constexpr QIODevice::OpenMode kWriting = QIODevice::WriteOnly | QIODevice::Unbuffered;

// On a disk that fills up a write is first cut short without an error; only the next one says why.
std::optional<QString> writeAll(QFileDevice& out, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return out.errorString();
        done += n;
    }
    return std::nullopt;
}

std::optional<QString> commit(QSaveFile& out) {
    if (!out.commit()) return out.errorString();
    return std::nullopt;
}

QString recordingFolderIn(const QString& root) {
    return QDir(root).filePath(QStringLiteral("velantrix-recordings-%1").arg(geteuid()));
}
} // namespace

std::optional<QString> existingRecordingFolder(const QString& root) {
    const QString path = recordingFolderIn(root);
    if (!isPrivateFolder(QFile::encodeName(path))) return std::nullopt;
    return path;
}

QString recordingFolder(const QString& root) {
    const QString path = recordingFolderIn(root);
    const QByteArray name = QFile::encodeName(path);
    if (mkdir(name.constData(), 0700) == 0 || (errno == EEXIST && isPrivateFolder(name))) return path;
    // Someone else's folder of that name, or a link: use a new one of our own instead.
    QByteArray pattern =
        QFile::encodeName(QDir(root).filePath(QStringLiteral("velantrix-recordings-XXXXXX")));
    if (mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    throw RecorderError::cannotWrite(QStringLiteral("the folder for recordings couldn't be made (%1).")
                                         .arg(QString::fromLocal8Bit(strerror(errno))));
}

QString newMoviePath(const QString& folder) {
    return QDir(folder).filePath(
        QStringLiteral("Velantrix-%1.mov").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
}

std::optional<QString> placeMovie(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    if (errno != EXDEV) return QString::fromLocal8Bit(strerror(errno));
    // Another file system: a complete copy beside the target is renamed over it.
    if (auto error = copyFile(from, to)) return error;
    QFile::remove(from);
    return std::nullopt;
}

std::optional<QString> copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    QSaveFile out(to);
    out.setDirectWriteFallback(false);
    if (!out.open(kWriting)) return out.errorString();
    out.setPermissions(in.permissions());
    QByteArray block;
    while (!(block = in.read(4 << 20)).isEmpty())
        if (auto error = writeAll(out, block)) return error;
    if (in.error() != QFile::NoError) {
        out.cancelWriting();
        return in.errorString();
    }
    return commit(out);
}

QString subtitlesPath(const QString& movie) {
    const QFileInfo info(movie);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".srt"));
}

std::optional<QString> writeSubtitlesBeside(const QString& movie, const QString& text) {
    const QString path = subtitlesPath(movie);
    QFile f(path);
    if (!f.open(kWriting | QIODevice::NewOnly)) return std::nullopt;
    if (writeAll(f, text.toUtf8())) {
        f.remove();
        return std::nullopt;
    }
    return path;
}

std::optional<QString> writeSubtitles(const QString& path, const QString& text) {
    QSaveFile f(path);
    if (!f.open(kWriting)) return f.errorString();
    if (auto error = writeAll(f, text.toUtf8())) return error;
    return commit(f);
}

} // namespace vx
