#include "platform/media/ChapterTrack.h"
#include "platform/media/MovieFile.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr quint32 kChapterScale = 600; // chapter times come in 1/600 s
const QByteArray kFont = QByteArrayLiteral("Helvetica");

MovieError broken() {
    return MovieError(QStringLiteral("the chapters couldn't be added"));
}

// Boxes written big-endian, each closed once its content is known.
class BoxWriter {
public:
    QByteArray bytes;
    void u8(quint32 v) { bytes.append(char(v & 0xFF)); }
    void u16(quint32 v) {
        u8(v >> 8);
        u8(v);
    }
    void u24(quint32 v) {
        u8(v >> 16);
        u16(v);
    }
    void u32(quint32 v) {
        u16(v >> 16);
        u16(v);
    }
    void u64(quint64 v) {
        u32(quint32(v >> 32));
        u32(quint32(v));
    }
    void zeros(int n) { bytes.append(n, '\0'); }
    void raw(const QByteArray& b) { bytes.append(b); }
    // A full box's version and flags.
    void full(int version, quint32 flags) {
        u8(quint32(version));
        u24(flags);
    }
    int open(const char (&type)[5]) {
        const int at = int(bytes.size());
        u32(0);
        u32(fourcc(type));
        return at;
    }
    void close(int at) {
        const quint32 size = quint32(bytes.size() - at);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(size >> (24 - 8 * i));
    }
    // A handler reference without a name.
    void handler(const char (&component)[5], const char (&type)[5]) {
        const int at = open("hdlr");
        full(0, 0);
        u32(fourcc(component));
        u32(fourcc(type));
        zeros(12);
        u8(0);
        close(at);
    }
    // The identity transform.
    void matrix() {
        for (quint32 v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
            u32(v);
    }
};

quint64 readBig(const QByteArray& b, qsizetype at, int bytes) {
    if (at < 0 || at + bytes > b.size()) throw broken();
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// A box inside a buffer.
struct Box {
    quint32 type = 0;
    qsizetype offset = 0; // of its header
    qsizetype size = 0;   // header included
    int header = 8;
    qsizetype body() const { return offset + header; }
    qsizetype end() const { return offset + size; }
};

std::vector<Box> children(const QByteArray& b, qsizetype from, qsizetype to) {
    std::vector<Box> out;
    while (from < to) {
        Box box{quint32(readBig(b, from + 4, 4)), from, qsizetype(readBig(b, from, 4)), 8};
        if (box.size == 1) {
            box.size = qsizetype(readBig(b, from + 8, 8));
            box.header = 16;
        }
        if (box.size < box.header || box.size > to - from) throw broken();
        out.push_back(box);
        from += box.size;
    }
    return out;
}

std::optional<Box> child(const QByteArray& b, const Box& parent, quint32 type) {
    for (const Box& c : children(b, parent.body(), parent.end()))
        if (c.type == type) return c;
    return std::nullopt;
}

// The handler type of a track: 'vide', 'soun', ...
quint32 handlerOf(const QByteArray& b, const Box& trak) {
    const auto mdia = child(b, trak, fourcc("mdia"));
    const auto hdlr = mdia ? child(b, *mdia, fourcc("hdlr")) : std::nullopt;
    return hdlr ? quint32(readBig(b, hdlr->body() + 8, 4)) : 0;
}

quint32 trackIdOf(const QByteArray& b, const Box& trak) {
    const auto tkhd = child(b, trak, fourcc("tkhd"));
    if (!tkhd) throw broken();
    const int version = int(readBig(b, tkhd->body(), 1));
    return quint32(readBig(b, tkhd->body() + (version == 1 ? 20 : 12), 4));
}

// ISO 639-2/T, packed as three 5-bit letters.
quint16 packedLanguage(const char (&code)[4]) {
    return quint16((code[0] - 0x60) << 10 | (code[1] - 0x60) << 5 | (code[2] - 0x60));
}

struct Sample {
    qint64 duration = 0; // 1/600 s
    QByteArray data;
};

// The chapters as back-to-back samples from time zero; a gap gets an empty title.
std::vector<Sample> samplesOf(const std::vector<MovieChapter>& chapters) {
    std::vector<Sample> out;
    qint64 at = 0;
    for (const MovieChapter& c : chapters) {
        const qint64 start = std::llround(c.start * kChapterScale);
        const qint64 end = std::llround(c.end * kChapterScale);
        if (start > at) out.push_back({start - at, chapterSample({})});
        const qint64 from = std::max(start, at);
        if (end <= from || c.title.size() > 0xFFFF) continue;
        out.push_back({end - from, chapterSample(c.title)});
        at = end;
    }
    return out;
}

QByteArray chapterTrak(quint32 trackId, quint32 movieScale, const std::vector<Sample>& samples,
                       qint64 dataOffset) {
    qint64 mediaDuration = 0;
    for (const Sample& s : samples)
        mediaDuration += s.duration;
    const quint64 movieDuration = quint64(std::llround(double(mediaDuration) * movieScale / kChapterScale));
    BoxWriter w;
    const int trak = w.open("trak");

    const int tkhd = w.open("tkhd");
    const bool longTrack = movieDuration > 0xFFFFFFFFu;
    w.full(longTrack ? 1 : 0, 0); // not enabled: chapters are read through the picture's reference
    if (longTrack) {
        w.u64(0);
        w.u64(0);
        w.u32(trackId);
        w.u32(0);
        w.u64(movieDuration);
    } else {
        w.zeros(8);
        w.u32(trackId);
        w.u32(0);
        w.u32(quint32(movieDuration));
    }
    w.zeros(8);
    w.u16(0); // layer
    w.u16(0); // alternate group
    w.u16(0); // volume
    w.u16(0);
    w.matrix();
    w.u32(0); // width
    w.u32(0); // height
    w.close(tkhd);

    const int mdia = w.open("mdia");
    const int mdhd = w.open("mdhd");
    const bool longMedia = quint64(mediaDuration) > 0xFFFFFFFFu;
    w.full(longMedia ? 1 : 0, 0);
    if (longMedia) {
        w.zeros(16);
        w.u32(kChapterScale);
        w.u64(quint64(mediaDuration));
    } else {
        w.zeros(8);
        w.u32(kChapterScale);
        w.u32(quint32(mediaDuration));
    }
    w.u16(packedLanguage("eng"));
    w.u16(0); // quality
    w.close(mdhd);
    w.handler("mhlr", "text");
    const int elng = w.open("elng");
    w.full(0, 0);
    w.raw(QByteArrayLiteral("en"));
    w.u8(0);
    w.close(elng);

    const int minf = w.open("minf");
    const int gmhd = w.open("gmhd");
    const int gmin = w.open("gmin");
    w.full(0, 0);
    w.u16(0x40); // graphics mode: copy
    w.u16(0x8000);
    w.u16(0x8000);
    w.u16(0x8000);
    w.u16(0); // balance
    w.u16(0);
    w.close(gmin);
    const int text = w.open("text");
    w.matrix();
    w.close(text);
    w.close(gmhd);
    w.handler("dhlr", "url ");
    const int dinf = w.open("dinf");
    const int dref = w.open("dref");
    w.full(0, 0);
    w.u32(1);
    const int url = w.open("url ");
    w.full(0, 1); // the data is in this file
    w.close(url);
    w.close(dref);
    w.close(dinf);

    const int stbl = w.open("stbl");
    const int stsd = w.open("stsd");
    w.full(0, 0);
    w.u32(1);
    w.raw(chapterDescription());
    w.close(stsd);
    const int stts = w.open("stts");
    w.full(0, 0);
    std::vector<std::pair<quint32, qint64>> runs; // count, duration
    for (const Sample& s : samples) {
        if (!runs.empty() && runs.back().second == s.duration)
            ++runs.back().first;
        else
            runs.push_back({1, s.duration});
    }
    w.u32(quint32(runs.size()));
    for (const auto& [count, duration] : runs) {
        w.u32(count);
        w.u32(quint32(duration));
    }
    w.close(stts);
    const int stsc = w.open("stsc");
    w.full(0, 0);
    w.u32(1);
    w.u32(1);                       // first chunk
    w.u32(quint32(samples.size())); // all samples in it
    w.u32(1);                       // sample description
    w.close(stsc);
    const int stsz = w.open("stsz");
    w.full(0, 0);
    w.u32(0);
    w.u32(quint32(samples.size()));
    for (const Sample& s : samples)
        w.u32(quint32(s.data.size()));
    w.close(stsz);
    if (quint64(dataOffset) > 0xFFFFFFFFu) {
        const int co64 = w.open("co64");
        w.full(0, 0);
        w.u32(1);
        w.u64(quint64(dataOffset));
        w.close(co64);
    } else {
        const int stco = w.open("stco");
        w.full(0, 0);
        w.u32(1);
        w.u32(quint32(dataOffset));
        w.close(stco);
    }
    w.close(stbl);
    w.close(minf);
    w.close(mdia);
    w.close(trak);
    return w.bytes;
}

// The picture track with a reference to the chapter track.
QByteArray withChapterReference(const QByteArray& moov, const Box& trak, quint32 chapterId) {
    BoxWriter chap;
    const int c = chap.open("chap");
    chap.u32(chapterId);
    chap.close(c);
    BoxWriter w;
    const int out = w.open("trak");
    bool placed = false;
    for (const Box& b : children(moov, trak.body(), trak.end())) {
        if (b.type == fourcc("tref")) {
            const int tref = w.open("tref");
            w.raw(moov.mid(b.body(), b.size - b.header));
            w.raw(chap.bytes);
            w.close(tref);
            placed = true;
            continue;
        }
        if (b.type == fourcc("mdia") && !placed) {
            const int tref = w.open("tref");
            w.raw(chap.bytes);
            w.close(tref);
            placed = true;
        }
        w.raw(moov.mid(b.offset, b.size));
    }
    if (!placed) throw broken();
    w.close(out);
    return w.bytes;
}

bool writeAllAt(int fd, const QByteArray& data, qint64 at) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = pwrite(fd, data.constData() + done, std::size_t(data.size() - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

QByteArray chapterDescription() {
    BoxWriter w;
    const int entry = w.open("tx3g");
    w.zeros(6);
    w.u16(1);          // data reference
    w.u32(0);          // display flags
    w.u8(0);           // left
    w.u8(0);           // top
    w.u32(0x000000FF); // background, RGBA: opaque black
    w.zeros(8);        // default text box
    w.u16(0);          // style from the first character
    w.u16(0);          // to the end
    w.u16(1);          // font
    w.u8(0);           // plain
    w.u8(12);          // size
    w.u32(0xFFFFFFFF); // text, RGBA: opaque white
    const int ftab = w.open("ftab");
    w.u16(1);
    w.u16(1);
    w.u8(quint32(kFont.size()));
    w.raw(kFont);
    w.close(ftab);
    w.close(entry);
    return w.bytes;
}

QByteArray chapterSample(const QByteArray& title) {
    BoxWriter w;
    w.u16(quint32(title.size()));
    w.raw(title);
    return w.bytes;
}

void addChapterTrack(int fd, const std::vector<MovieChapter>& chapters) {
    const std::vector<Sample> samples = samplesOf(chapters);
    if (samples.empty()) return;
    struct stat st;
    if (fstat(fd, &st) != 0) throw broken();
    const qint64 fileSize = st.st_size;
    // The movie header must be the last box: the chapter data takes its place and it follows.
    qint64 at = 0;
    std::optional<qint64> moovAt;
    while (at < fileSize) {
        const auto box = topBoxAt(fd, at, fileSize);
        if (!box || box->size > fileSize - at) throw broken();
        moovAt = box->type == fourcc("moov") ? std::optional(at) : std::nullopt;
        at += box->size;
    }
    if (!moovAt || fileSize - *moovAt > (qint64(1) << 30)) throw broken();
    QByteArray moov(fileSize - *moovAt, Qt::Uninitialized);
    if (pread(fd, moov.data(), std::size_t(moov.size()), *moovAt) != moov.size()) throw broken();
    const std::vector<Box> top = children(moov, 0, moov.size());
    if (top.size() != 1) throw broken();
    const Box& root = top.front();

    quint32 movieScale = 0;
    quint32 lastId = 0;
    std::optional<Box> picture;
    qsizetype lastTrakEnd = -1;
    const std::vector<Box> parts = children(moov, root.body(), root.end());
    for (const Box& b : parts) {
        if (b.type == fourcc("mvhd")) {
            const int version = int(readBig(moov, b.body(), 1));
            movieScale = quint32(readBig(moov, b.body() + (version == 1 ? 20 : 12), 4));
        } else if (b.type == fourcc("trak")) {
            lastId = std::max(lastId, trackIdOf(moov, b));
            if (!picture && handlerOf(moov, b) == fourcc("vide")) picture = b;
            lastTrakEnd = b.end();
        }
    }
    if (!movieScale || !picture || lastId == 0xFFFFFFFFu) throw broken();
    const quint32 chapterId = lastId + 1;

    BoxWriter data;
    const int mdat = data.open("mdat");
    for (const Sample& s : samples)
        data.raw(s.data);
    data.close(mdat);

    BoxWriter w;
    const int out = w.open("moov");
    for (const Box& b : parts) {
        if (b.type == fourcc("mvhd")) {
            QByteArray header = moov.mid(b.offset, b.size);
            const quint32 next = chapterId + 1; // the last field: the next track's id
            for (int i = 0; i < 4; ++i)
                header[header.size() - 4 + i] = char(next >> (24 - 8 * i));
            w.raw(header);
        } else if (b.offset == picture->offset) {
            w.raw(withChapterReference(moov, b, chapterId));
        } else {
            w.raw(moov.mid(b.offset, b.size));
        }
        if (b.end() == lastTrakEnd) w.raw(chapterTrak(chapterId, movieScale, samples, *moovAt + 8));
    }
    w.close(out);

    if (ftruncate(fd, *moovAt) != 0 || !writeAllAt(fd, data.bytes, *moovAt) ||
        !writeAllAt(fd, w.bytes, *moovAt + data.bytes.size()))
        throw broken();
}

} // namespace vx
