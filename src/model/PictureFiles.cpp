#include "model/PictureFiles.h"

#include "base/OffMain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vx {

namespace {

// The largest stage a picture is drawn on: the stage follows the shared display, up to 4K.
constexpr QSize kLargestStage{3840, 2160};

// The size a picture of `full` pixels is decoded at for `size`; `full` when it needs no reduction.
// `turned`: the orientation tag turns the stored picture sideways, so it meets the box turned.
QSize decodeSize(QSize full, PictureFiles::Size size, bool turned) {
    if (size.box.isEmpty() || full.isEmpty()) return full;
    const QSize box = turned ? size.box.transposed() : size.box;
    QSize target = full.scaled(box, size.fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    if (size.fill) {
        // A long panorama would need a huge picture to cover the box; it stays within twice its side.
        const int most = 2 * std::max(box.width(), box.height());
        if (std::max(target.width(), target.height()) > most)
            target = full.scaled(most, most, Qt::KeepAspectRatio);
    }
    if (target.width() >= full.width() || target.height() >= full.height()) return full;
    return target.expandedTo(QSize(1, 1));
}

bool turnedSideways(QImageReader& reader) {
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// Beyond this many pixels even a reduced decode takes many seconds: no camera makes such a picture.
constexpr qint64 kMostPixels = qint64(16384) * 16384;

bool overMostPixels(QSize size) {
    return qint64(size.width()) * size.height() > kMostPixels;
}

} // namespace

PictureFiles::Size PictureFiles::shownSize(Role role) {
    switch (role) {
    case Role::background:
        return {kLargestStage, true};
    case Role::idleLogo:
        return {kLargestStage, false};
    case Role::presenterPhoto:
        return {QSize(1200, 1200), false};
    case Role::presenterLogo:
        return {QSize(800, 800), false};
    }
    return {};
}

std::optional<QImage> PictureFiles::read(const QString& path, Size size) {
    // Open the file ourselves: given a name, QImageReader would also try other extensions.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (overMostPixels(full)) return std::nullopt;
    // JPEG and colour PNGs decode straight at the smaller size, so a phone photo costs neither its
    // full size in memory nor a refusal by the reader's allocation limit.
    const QSize target = decodeSize(full, size, turnedSideways(reader));
    if (target != full) reader.setScaledSize(target);
    QImage img = reader.read();
    if (img.isNull()) return std::nullopt;
    // A format that tells no size before decoding is reduced afterwards.
    if (!full.isValid()) {
        const QSize shown = decodeSize(img.size(), size, false);
        if (shown != img.size()) img = img.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return img;
}

std::optional<QSize> PictureFiles::tooLargeToRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&file);
    const QSize full = reader.size();
    if (full.isEmpty()) return std::nullopt;
    if (overMostPixels(full)) return full;
    // A picture that cannot decode reduced (a grey or palette PNG) meets the reader's allocation
    // limit at its full size, counted at 32 bits a pixel.
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20; // megabytes; 0: none
    if (limit > 0 && qint64(full.width()) * full.height() * 4 > limit) return full;
    return std::nullopt;
}

PictureFiles::Key PictureFiles::keyOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return Key{path, -1, 0};
    return Key{path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::optional<QImage> PictureFiles::picture(Role role, const std::optional<QString>& path) {
    Entry& entry = entries_[std::size_t(role)];
    if (!path) {
        entry = Entry{};
        return std::nullopt;
    }
    const Key key = keyOf(*path);
    if (entry.key == key) {
        entry.pending.reset();
        return entry.image;
    }
    if (!post_) {
        entry = Entry{key, read(key.path, shownSize(role)), std::nullopt};
        ++decodes_;
        return entry.image;
    }
    if (entry.pending == key) return entry.image;
    entry.pending = key;
    spawn(decode(role, key), "picture decode");
    return entry.image;
}

QCoro::Task<> PictureFiles::decode(Role role, Key key) {
    const auto alive = lifetime_.token();
    auto op = offMain(post_, [key, size = shownSize(role)] { return read(key.path, size); });
    auto image = co_await op;
    if (!alive) co_return;
    Entry& entry = entries_[std::size_t(role)];
    if (entry.pending != key) co_return; // asked for another file meanwhile
    entry = Entry{key, std::move(image), std::nullopt};
    ++decodes_;
    if (onReady) onReady();
}

} // namespace vx
