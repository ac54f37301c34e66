#include "recording/Take.h"
#include "base/LogCategories.h"
#include "recording/MovieFiles.h"

#include "base/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {
const QString kJournal = QStringLiteral("take");
const QString kSubtitles = QStringLiteral("subtitles.srt");
const QByteArray kFirstLine = QByteArrayLiteral("velantrix take\n");

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString systemError() {
    return QString::fromLocal8Bit(strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The journal of a new take, locked; -1 when it cannot be made.
int newJournal(const QString& folder) {
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(kJournal)).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray journalHead(const QDateTime& started, const QString& movie) {
    return kFirstLine + "started " + started.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\nmovie " +
           movie.toUtf8() + "\n";
}

QByteArray markLine(const StageRecorder::Chapter& c) {
    return "mark " + QByteArray::number(c.at, 'g', 17) + ' ' + QUrl::toPercentEncoding(c.title) + '\n';
}
} // namespace

QString privateFolder(const QString& path) {
    const auto refused = [&path](const QString& why) {
        return RecorderError::cannotWrite(
            QStringLiteral("the folder for recordings “%1” can't be used (%2).").arg(path, why));
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) throw refused(systemError());
    struct stat st;
    if (lstat(name.constData(), &st) != 0) throw refused(systemError());
    if (!S_ISDIR(st.st_mode)) throw refused(QStringLiteral("it isn't a folder"));
    if (st.st_uid != geteuid()) throw refused(QStringLiteral("it belongs to someone else"));
    if ((st.st_mode & 077) != 0 && chmod(name.constData(), 0700) != 0) throw refused(systemError());
    return path;
}

Take::Take(QString folder, int journal) : folder_(std::move(folder)), journal_(journal) {}

Take::~Take() {
    release();
}

void Take::release() {
    if (journal_ >= 0) ::close(std::exchange(journal_, -1));
}

bool Take::isTakeFolder(const QString& name) {
    return name.startsWith(QStringLiteral("take-"));
}

std::shared_ptr<Take> Take::begin(const QString& takes, const QDateTime& started) {
    privateFolder(takes);
    // Made under a name no one looks for, and given its own name only once its journal is locked,
    // so another copy never finds a take being born.
    const QString id = newId();
    const QString making = QDir(takes).filePath(QStringLiteral(".take-") + id);
    const QString folder = QDir(takes).filePath(QStringLiteral("take-") + id);
    const auto failed = [&making](const QString& why) {
        QDir(making).removeRecursively();
        return RecorderError::cannotWrite(
            QStringLiteral("the recording's folder couldn't be made (%1).").arg(why));
    };
    if (mkdir(QFile::encodeName(making).constData(), 0700) != 0) throw failed(systemError());
    const int journal = newJournal(making);
    if (journal < 0) throw failed(systemError());
    std::shared_ptr<Take> take(new Take(making, journal));
    take->started_ = started;
    take->movieName_ = QFileInfo(newMoviePath(making)).fileName();
    if (!writeAll(journal, journalHead(started, take->movieName_))) throw failed(systemError());
    if (::rename(QFile::encodeName(making).constData(), QFile::encodeName(folder).constData()) != 0)
        throw failed(systemError());
    take->folder_ = folder;
    return take;
}

std::shared_ptr<Take> Take::claim(const QString& folder) {
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(kJournal)).constData(),
                          O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) { // another copy of the program has it
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<Take> take(new Take(folder, fd));
    take->read();
    return take;
}

std::shared_ptr<Take> Take::adopt(const QString& takes, const QString& movie) {
    const QFileInfo info(movie);
    try {
        auto take = begin(takes, info.birthTime().isValid() ? info.birthTime() : info.lastModified());
        if (placeMovie(movie, take->liveMovie())) {
            take->discard();
            return nullptr;
        }
        return take;
    } catch (const RecorderError& e) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: an earlier recording stays where it is: ") + e.description();
        return nullptr;
    }
}

void Take::read() {
    // A journal that can't be read leaves a take without marks, whose movies are still offered.
    struct stat st;
    if (fstat(journal_, &st) != 0 || st.st_size > (1 << 24)) return;
    QByteArray bytes(st.st_size, Qt::Uninitialized);
    if (pread(journal_, bytes.data(), std::size_t(bytes.size()), 0) != bytes.size()) return;
    if (!bytes.startsWith(kFirstLine)) return;
    // A line cut short by the end of the program is left out.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0) continue;
        const QByteArray key = line.left(space), value = line.mid(space + 1);
        if (key == "started") {
            started_ = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODateWithMs);
        } else if (key == "movie") {
            const QString name = QString::fromUtf8(value);
            if (!name.contains('/') && name.endsWith(QStringLiteral(".mov"))) movieName_ = name;
        } else if (key == "mark") {
            const qsizetype second = value.indexOf(' ');
            bool ok = false;
            const double at = value.left(second).toDouble(&ok);
            const QString title = QUrl::fromPercentEncoding(value.mid(second + 1));
            if (second > 0 && ok) marks_.push_back({at, title});
        }
    }
}

QString Take::liveMovie() const {
    return movieName_.isEmpty() ? QString() : QDir(folder_).filePath(movieName_);
}

QStringList Take::movies() const {
    QStringList out;
    const QDir dir(folder_);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.mov")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name))
        out.push_back(dir.filePath(name));
    return out;
}

void Take::mark(const StageRecorder::Chapter& chapter) {
    marks_.push_back(chapter);
    if (journal_ >= 0 && !writeAll(journal_, markLine(chapter)))
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: a chapter mark wasn't kept with the recording: ") + systemError();
}

bool Take::keepSubtitles(const QString& srt) {
    // Whole or not at all: a half-written file would be offered as the take's subtitles.
    QSaveFile file(QDir(folder_).filePath(kSubtitles));
    const QByteArray bytes = srt.toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    qCWarning(lcRecording).noquote() << QStringLiteral("Velantrix: the take's subtitles weren't kept: ") +
                                            file.errorString();
    return false;
}

std::optional<QString> Take::subtitles() const {
    QFile file(QDir(folder_).filePath(kSubtitles));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool Take::moveTo(const QString& takes) {
    try {
        privateFolder(takes);
    } catch (const RecorderError& e) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: an earlier recording stays where it is: ") + e.description();
        return false;
    }
    const QString name = QFileInfo(folder_).fileName();
    const QString target = QDir(takes).filePath(name);
    if (::rename(QFile::encodeName(folder_).constData(), QFile::encodeName(target).constData()) == 0) {
        folder_ = target;
        return true;
    }
    if (errno != EXDEV) return false;
    // Another file system: a complete copy is made under a hidden name, then takes over.
    const QString making = QDir(takes).filePath(QLatin1Char('.') + name);
    if (mkdir(QFile::encodeName(making).constData(), 0700) != 0) return false;
    const int journal = newJournal(making);
    bool copied = journal >= 0;
    if (copied) {
        QByteArray content = journalHead(started_, movieName_);
        for (const StageRecorder::Chapter& c : marks_)
            content += markLine(c);
        copied = writeAll(journal, content);
    }
    QStringList files = movies();
    if (QFileInfo::exists(QDir(folder_).filePath(kSubtitles))) files << QDir(folder_).filePath(kSubtitles);
    for (const QString& file : files) {
        if (!copied) break;
        copied = !copyFile(file, QDir(making).filePath(QFileInfo(file).fileName()));
    }
    if (!copied ||
        ::rename(QFile::encodeName(making).constData(), QFile::encodeName(target).constData()) != 0) {
        if (journal >= 0) ::close(journal);
        QDir(making).removeRecursively();
        return false;
    }
    for (const QString& file : files)
        QFile::remove(file);
    QDir(folder_).remove(kJournal);
    release();
    QDir().rmdir(folder_);
    journal_ = journal;
    folder_ = target;
    return true;
}

bool Take::putAside(const QString& aside) {
    try {
        privateFolder(aside);
    } catch (const RecorderError&) {
        return false;
    }
    const QString target = QDir(aside).filePath(QFileInfo(folder_).fileName());
    if (::rename(QFile::encodeName(folder_).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    folder_ = target;
    release();
    return true;
}

void Take::discard() {
    // Only what the take put there: a file the presenter saved into its folder stays.
    QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("Velantrix-*.mov")}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    // The subtitles, and what a write cut short by the end of the program left of them.
    for (const QString& name : dir.entryList({kSubtitles + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    dir.remove(kJournal);
    release();
    dir.rmdir(folder_);
}

} // namespace vx
