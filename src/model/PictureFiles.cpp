#include "model/PictureFiles.h"

#include "base/OffMain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vx {

std::optional<QImage> PictureFiles::read(const QString& path, int maxPixels) {
    // Open the file ourselves: given a name, QImageReader would also try other extensions.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // Formats that can (JPEG) decode straight at the smaller size, so a large photo costs neither
    // its full size in memory nor a refusal by the reader's allocation limit.
    const QSize full = reader.size();
    if (maxPixels > 0 && full.isValid() && std::max(full.width(), full.height()) > maxPixels)
        reader.setScaledSize(full.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull()) return std::nullopt;
    if (maxPixels > 0 && std::max(img.width(), img.height()) > maxPixels)
        img = img.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

PictureFiles::Key PictureFiles::keyOf(const QString& path, int maxPixels) {
    const QFileInfo info(path);
    if (!info.exists()) return Key{path, -1, 0, maxPixels};
    return Key{path, info.size(), info.lastModified().toMSecsSinceEpoch(), maxPixels};
}

std::optional<QImage> PictureFiles::picture(Role role, const std::optional<QString>& path, int maxPixels) {
    Entry& entry = entries_[std::size_t(role)];
    if (!path) {
        entry = Entry{};
        return std::nullopt;
    }
    const Key key = keyOf(*path, maxPixels);
    if (entry.key == key) {
        entry.pending.reset();
        return entry.image;
    }
    if (!post_) {
        entry = Entry{key, read(key.path, key.maxPixels), std::nullopt};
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
    auto op = offMain(post_, [key] { return read(key.path, key.maxPixels); });
    auto image = co_await op;
    if (!alive) co_return;
    Entry& entry = entries_[std::size_t(role)];
    if (entry.pending != key) co_return; // asked for another file meanwhile
    entry = Entry{key, std::move(image), std::nullopt};
    ++decodes_;
    if (onReady) onReady();
}

} // namespace vx
