#pragma once
#include "base/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace vx {

// How large a picture is read: reduced while it decodes to what its place needs, so a phone photo
// never costs its full size in memory nor meets the reader's allocation limit.
struct PictureSize {
    QSize box;         // empty: as it is
    bool fill = false; // the picture still covers `box`; else it fits inside it
    bool operator==(const PictureSize&) const = default;
};

// The pictures the settings name (idle background and logo, presenter photo and logo), each decoded
// once while its file stays the same. Given a worker, decoding runs there: a large photo takes a
// fifth of a second, which the main thread must not spend. Until a picture is ready its role keeps
// the one before; an answer for a file no longer wanted is dropped. Main thread only.
class PictureFiles {
public:
    enum class Role { background, idleLogo, presenterPhoto, presenterLogo };
    using Post = std::function<void(std::function<void()>)>;
    using Size = PictureSize;

    // The size each role is read at; the import check reads at the same size, so what is taken is
    // what shows.
    static Size shownSize(Role role);

    // Decodes on `post`'s thread from now on; without one, decoding happens in the call.
    void decodeOn(Post post) { post_ = std::move(post); }
    // Called on the main thread when a picture asked for has been decoded.
    std::function<void()> onReady;

    // The picture of `path` for `role`, at the role's size. While it is being decoded: the role's
    // previous picture. None for no path or an unreadable file.
    std::optional<QImage> picture(Role role, const std::optional<QString>& path);
    // Whether `role` waits for a picture.
    bool pending(Role role) const { return entries_[std::size_t(role)].pending.has_value(); }
    // How many files were decoded so far.
    int decodes() const { return decodes_; }

    // Reads an image file at `size`, upright by its orientation tag; none for a file that is not
    // a picture or too large to read. Any thread.
    static std::optional<QImage> read(const QString& path, Size size = {});
    // Why `read` gave none: the picture's size in pixels when it is too large to read; none when
    // it is not, or is not a picture at all. Any thread.
    static std::optional<QSize> tooLargeToRead(const QString& path);

private:
    // A file as it was when asked for: a replaced or edited file is another key.
    struct Key {
        QString path;
        qint64 bytes = -1;
        qint64 modified = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        std::optional<Key> key;
        std::optional<QImage> image;
        std::optional<Key> pending;
    };
    static Key keyOf(const QString& path);
    QCoro::Task<> decode(Role role, Key key);

    Post post_;
    std::array<Entry, 4> entries_;
    int decodes_ = 0;
    Lifetime lifetime_;
};

} // namespace vx
