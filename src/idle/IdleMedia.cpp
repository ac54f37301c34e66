#include "idle/IdleMedia.h"
#include "base/LogCategories.h"

#include "idle/HoldMusic.h"
#include "base/OffMain.h"
#include "model/PictureFiles.h"
#include "platform/Platform.h"
#include "base/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace vx {

namespace {

const QString kBuiltin = QStringLiteral("builtin:");
const QString kCouldNotUse = QStringLiteral("Couldn't use that file: ");
const QString kBadVideo = QStringLiteral("Velantrix can't play that video. Try an MP4 or MOV file.");
const QString kBadSound =
    QStringLiteral("Velantrix can't play the sound in that file. Try an MP3, M4A, MP4, WAV or AIFF file.");

QStringList imageTypes() {
    QStringList out;
    for (const auto& t : QImageReader::supportedMimeTypes())
        out << QString::fromLatin1(t);
    return out;
}

QStringList audioTypes() {
    return {"audio/mpeg", "audio/mp4", "audio/aac", "audio/x-wav", "audio/x-aiff", "audio/flac", "audio/ogg"};
}

// What the copy must pass before it is used.
enum class Check { picture, movie, sound };

// The size a picture imported for `kind` shows at.
PictureFiles::Size shownSize(MediaKind kind) {
    using Role = PictureFiles::Role;
    switch (kind) {
    case MediaKind::idle:
        return PictureFiles::shownSize(Role::idleLogo);
    case MediaKind::background:
        return PictureFiles::shownSize(Role::background);
    case MediaKind::presenter:
        return PictureFiles::shownSize(Role::presenterPhoto);
    case MediaKind::logo:
        return PictureFiles::shownSize(Role::presenterLogo);
    case MediaKind::music:
        break;
    }
    return {};
}

struct ImportJob {
    QString source;
    QString folder;
    QString kind;
    qint64 seconds;
    QString extension;
    Check check;
    PictureFiles::Size pictureSize; // a picture is checked at the size it shows
    qint64 mostBytes;
    std::shared_ptr<SoundFileDecoder> sound;
    std::shared_ptr<VideoLoopDecoder> video;
};

QString quoted(const QString& path) {
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

[[noreturn]] void refuse(const QString& line) {
    throw MediaError(line);
}

void copyInto(QFile& to, const QString& from, qint64 size) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        refuse(kCouldNotUse + QStringLiteral("The file %1 couldn't be opened.").arg(quoted(from)));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) refuse(kCouldNotUse + QStringLiteral("The file %1 couldn't be read.").arg(quoted(from)));
        if (n == 0) break;
        if (to.write(chunk.constData(), n) != n)
            refuse(kCouldNotUse + QStringLiteral("The copy couldn't be written: %1").arg(to.errorString()));
        copied += n;
    }
    // A file that changed size while it was copied gives no trustworthy copy.
    if (!to.flush() || copied != size)
        refuse(kCouldNotUse + QStringLiteral("The file %1 changed while it was copied.").arg(quoted(from)));
}

void checkCopy(const ImportJob& job, const QString& copy) {
    switch (job.check) {
    case Check::picture:
        // The same decode the stage makes, so a picture taken is one that shows.
        if (PictureFiles::read(copy, job.pictureSize)) return;
        if (const auto size = PictureFiles::tooLargeToRead(copy))
            refuse(kCouldNotUse +
                   QStringLiteral("%1 is too large a picture for Velantrix to read (%2 × %3 pixels).")
                       .arg(quoted(job.source))
                       .arg(size->width())
                       .arg(size->height()));
        refuse(kCouldNotUse +
               QStringLiteral("Velantrix can't read %1 as a picture.").arg(quoted(job.source)));
    case Check::movie:
        try {
            job.video->firstFrame(copy, QSize(64, 64));
        } catch (const MediaError&) {
            refuse(kBadVideo);
        }
        return;
    case Check::sound:
        try {
            if (job.sound->decode(copy, HoldMusic::kFormat, 1.0)->frames() > 0) return;
        } catch (const MediaError&) {
        }
        refuse(kBadSound);
    }
}

// Copies and checks the chosen file off the main thread; gives the copy's name in the media
// folder. Throws MediaError carrying the whole status line.
QString runImport(const ImportJob& job) {
    const QFileInfo info(job.source);
    if (!info.exists())
        refuse(kCouldNotUse + QStringLiteral("The file %1 couldn't be opened because there is no such file.")
                                  .arg(quoted(job.source)));
    if (!info.isFile())
        refuse(kCouldNotUse + QStringLiteral("%1 isn't a regular file.").arg(quoted(job.source)));
    if (info.size() > job.mostBytes)
        refuse(kCouldNotUse +
               QStringLiteral("The file %1 is larger than %2.")
                   .arg(quoted(job.source), job.mostBytes >= (qint64(1) << 30)
                                                ? QStringLiteral("%1 GB").arg(job.mostBytes >> 30)
                                                : QStringLiteral("%1 MB").arg(job.mostBytes >> 20)));
    if (!QDir().mkpath(job.folder))
        refuse(kCouldNotUse + QStringLiteral("The folder %1 couldn't be created.").arg(quoted(job.folder)));

    // Copied under a hidden name first: a copy that fails or is refused never takes a real name.
    QTemporaryFile copy(QDir(job.folder).filePath(QStringLiteral(".import-XXXXXX.") + job.extension));
    if (!copy.open())
        refuse(kCouldNotUse + QStringLiteral("The copy couldn't be made: %1").arg(copy.errorString()));
    copyInto(copy, job.source, info.size());
    checkCopy(job, copy.fileName());

    // Two imports within one second would share a name; the later one takes the next second.
    for (qint64 s = job.seconds; s < job.seconds + 100; ++s) {
        const QString name = QStringLiteral("%1-%2.%3").arg(job.kind).arg(s).arg(job.extension);
        const QString target = QDir(job.folder).filePath(name);
        if (QFileInfo::exists(target)) continue;
        if (copy.rename(target)) {
            copy.setAutoRemove(false);
            return name;
        }
    }
    refuse(kCouldNotUse + QStringLiteral("The copy couldn't be named: %1").arg(copy.errorString()));
}

} // namespace

QString mediaKindName(MediaKind kind) {
    switch (kind) {
    case MediaKind::idle:
        return QStringLiteral("idle");
    case MediaKind::background:
        return QStringLiteral("background");
    case MediaKind::presenter:
        return QStringLiteral("presenter");
    case MediaKind::logo:
        return QStringLiteral("logo");
    case MediaKind::music:
        return QStringLiteral("music");
    }
    return {};
}

FileChoice fileChoice(MediaKind kind) {
    switch (kind) {
    case MediaKind::idle:
        return {kind, imageTypes(),
                QStringLiteral("Choose a picture or logo to show when nothing is on stage."),
                UserFolder::pictures};
    case MediaKind::background:
        return {kind, imageTypes() + StageSettings::movieTypes(),
                QStringLiteral("Choose a picture or a video to fill the stage when nothing is on it. A video "
                               "plays silently on a loop."),
                UserFolder::pictures};
    case MediaKind::presenter:
        return {kind, imageTypes(),
                QStringLiteral("Choose a photo of the presenter. You can zoom and move it to fit the circle "
                               "afterwards."),
                UserFolder::pictures};
    case MediaKind::logo:
        return {
            kind, imageTypes(),
            QStringLiteral("Choose your company's logo. A PNG with a see-through background looks best on "
                           "the card."),
            UserFolder::pictures};
    case MediaKind::music:
        return {
            kind, audioTypes() + StageSettings::movieTypes(),
            QStringLiteral("Choose a music file, or a video, to play while the idle screen shows. Only the "
                           "sound plays, on a loop."),
            UserFolder::music};
    }
    return {kind, {}, {}, UserFolder::pictures};
}

IdleMedia::IdleMedia(StageSettings& settings, const Platform& platform, ChooseFile chooseFile,
                     NamesInUse namesInUse)
    : settings_(settings), paths_(platform.paths), clock_(platform.clock), sound_(platform.soundDecoder),
      video_(platform.videoDecoder),
      work_(platform.makeQueue ? platform.makeQueue(QStringLiteral("velantrix.media")) : nullptr),
      chooseFile_(std::move(chooseFile)), namesInUse_(std::move(namesInUse)) {}

IdleMedia::~IdleMedia() {
    lifetime_.end();
}

void IdleMedia::report(const QString& line) {
    if (onError)
        onError(line);
    else
        qCWarning(lcIdle).noquote() << QStringLiteral("Velantrix: ") + line;
}

void IdleMedia::refused(MediaKind kind, const QString& line) {
    refusal_[std::size_t(kind)] = line;
    report(line);
}

void IdleMedia::mended(MediaKind kind) {
    const QString line = std::exchange(refusal_[std::size_t(kind)], QString());
    if (!line.isEmpty() && onErrorMended) onErrorMended(line);
}

QString IdleMedia::mediaName(MediaKind kind) const {
    switch (kind) {
    case MediaKind::idle:
        return settings_.idleImageName();
    case MediaKind::background:
        return settings_.idleBackgroundName();
    case MediaKind::presenter:
        return settings_.presenterPhotoName();
    case MediaKind::logo:
        return settings_.presenterLogoName();
    case MediaKind::music:
        return settings_.musicTrack();
    }
    return {};
}

void IdleMedia::assign(MediaKind kind, const QString& name) {
    switch (kind) {
    case MediaKind::idle:
        return settings_.setIdleImageName(name);
    case MediaKind::background:
        return settings_.setIdleBackgroundName(name);
    case MediaKind::presenter:
        return settings_.setPresenterPhotoName(name);
    case MediaKind::logo:
        return settings_.setPresenterLogoName(name);
    case MediaKind::music:
        return settings_.setMusicTrack(name);
    }
}

QCoro::Task<std::optional<QString>> IdleMedia::importFile(MediaKind kind) {
    const auto alive = lifetime_.token();
    const Import result = co_await importChecked(kind);
    if (!alive) co_return std::nullopt;
    if (!result.refusal.isEmpty()) refused(kind, result.refusal);
    co_return result.name;
}

QCoro::Task<IdleMedia::Import> IdleMedia::importChecked(MediaKind kind) {
    const auto alive = lifetime_.token();
    if (!chooseFile_ || !work_ || paths_->mediaFolder().isEmpty() || !clock_)
        co_return Import{std::nullopt, kCouldNotUse + QStringLiteral("Importing files isn't available here.")};
    const auto chosen = co_await chooseFile_(fileChoice(kind));
    if (!alive || !chosen) co_return Import{};

    static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(*chosen).suffix();
    if (!suffix.isEmpty() && !plainExtension.match(suffix).hasMatch())
        co_return Import{std::nullopt,
                         kCouldNotUse +
                             QStringLiteral("The name of %1 doesn't end in an extension Velantrix can use.")
                                 .arg(quoted(*chosen))};
    const bool movie = StageSettings::isMovieFile(*chosen);
    ImportJob job{*chosen,
                  paths_->mediaFolder(),
                  mediaKindName(kind),
                  clock_->wallNow().toSecsSinceEpoch(),
                  suffix.isEmpty() ? QStringLiteral("png") : suffix,
                  kind == MediaKind::music ? Check::sound
                  : movie                  ? Check::movie
                                           : Check::picture,
                  shownSize(kind),
                  kind == MediaKind::music || movie ? kMostMovieBytes : kMostPictureBytes,
                  sound_,
                  video_};
    auto op = offMain([queue = work_.get()](std::function<void()> fn) { queue->post(std::move(fn)); },
                      [job] { return runImport(job); });
    Import result;
    try {
        result.name = co_await op;
    } catch (const MediaError& e) {
        result.refusal = e.description();
    }
    co_return result;
}

QCoro::Task<bool> IdleMedia::chooseInto(MediaKind kind) {
    const auto alive = lifetime_.token();
    const int ticket = ++generation_[std::size_t(kind)];
    const QString before = mediaName(kind);
    const Import result = co_await importChecked(kind);
    if (!alive) co_return false;
    const bool overtaken = ticket != generation_[std::size_t(kind)] || mediaName(kind) != before;
    // A refused file leaves the earlier choice and its copy as they were.
    if (!result.refusal.isEmpty()) refused(kind, result.refusal);
    const std::optional<QString>& name = result.name;
    if (!name) co_return false;
    if (overtaken) {
        // Something else was chosen meanwhile; this copy was never named anywhere.
        if (auto file = settings_.mediaFile(*name)) QFile::remove(*file);
        co_return false;
    }
    if (kind == MediaKind::presenter) {
        settings_.setPresenterPhotoZoom(1);
        settings_.setPresenterPhotoX(0.5);
        settings_.setPresenterPhotoY(0.5);
    }
    assign(kind, *name);
    removeImportedFile(before);
    mended(kind);
    co_return true;
}

void IdleMedia::removeImportedFile(const QString& name) {
    if (name.isEmpty() || name.startsWith(kBuiltin)) return;
    if (namesInUse_ && namesInUse_().contains(name)) return;
    if (auto file = settings_.mediaFile(name)) QFile::remove(*file); // already gone is fine
}

void IdleMedia::replaceWith(MediaKind kind, const QString& name) {
    ++generation_[std::size_t(kind)];
    const QString before = mediaName(kind);
    assign(kind, name);
    if (before != name) removeImportedFile(before);
}

void IdleMedia::clearMedia(MediaKind kind) {
    replaceWith(kind, QString());
}

void IdleMedia::setBuiltinBackground(const QString& id) {
    replaceWith(MediaKind::background, kBuiltin + id);
    mended(MediaKind::background);
}

void IdleMedia::setBuiltinMusic(const QString& id) {
    replaceWith(MediaKind::music, kBuiltin + id);
    mended(MediaKind::music);
}

QCoro::Task<> IdleMedia::chooseIdleImage() {
    const auto alive = lifetime_.token();
    const bool chosen = co_await chooseInto(MediaKind::idle);
    if (alive && chosen) settings_.setIdleLogo(StageSettings::IdleLogo::own);
}

QCoro::Task<> IdleMedia::setIdleLogo(StageSettings::IdleLogo logo) {
    if (logo == StageSettings::IdleLogo::own && settings_.idleImageName().isEmpty()) {
        // The idle picture's panel decides: "own" is chosen only once a picture was copied.
        co_await chooseIdleImage();
        co_return;
    }
    settings_.setIdleLogo(logo);
}

QCoro::Task<> IdleMedia::chooseIdleBackground() {
    co_await chooseInto(MediaKind::background);
}

QCoro::Task<> IdleMedia::choosePresenterPhoto() {
    co_await chooseInto(MediaKind::presenter);
}

QCoro::Task<> IdleMedia::choosePresenterLogo() {
    co_await chooseInto(MediaKind::logo);
}

QCoro::Task<> IdleMedia::chooseMusicTrack() {
    co_await chooseInto(MediaKind::music);
}

} // namespace vx
