#pragma once
// A QuickTime file's boxes as the test reads them, to see exactly what was written.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace vx::movietest {

struct MovieBox {
    QByteArray type;
    qint64 offset = 0; // of the header, in the file
    qint64 size = 0;   // header included
    QByteArray body;
    QList<MovieBox> children; // for the boxes that hold boxes

    const MovieBox* child(const QByteArray& t) const {
        for (const MovieBox& c : children)
            if (c.type == t) return &c;
        return nullptr;
    }
    // Follows a path such as "mdia/minf/stbl".
    const MovieBox* at(const QByteArray& path) const {
        const MovieBox* b = this;
        for (const QByteArray& step : path.split('/'))
            if (!(b = b->child(step))) return nullptr;
        return b;
    }
    quint32 u32(qsizetype at) const { return qFromBigEndian<quint32>(body.constData() + at); }
    quint16 u16(qsizetype at) const { return qFromBigEndian<quint16>(body.constData() + at); }
};

inline QList<MovieBox> readBoxes(const QByteArray& data, qint64 from, qint64 to, qint64 base) {
    static const QList<QByteArray> holders{"moov", "trak", "mdia", "minf", "stbl", "dinf",
                                           "edts", "tref", "udta", "gmhd", "mvex"};
    QList<MovieBox> out;
    while (to - from >= 8) {
        MovieBox b;
        b.offset = base + from;
        b.size = qFromBigEndian<quint32>(data.constData() + from);
        b.type = data.mid(from + 4, 4);
        qint64 header = 8;
        if (b.size == 1) {
            b.size = qint64(qFromBigEndian<quint64>(data.constData() + from + 8));
            header = 16;
        }
        if (b.size < header || b.size > to - from) break;
        b.body = data.mid(from + header, b.size - header);
        if (holders.contains(b.type)) b.children = readBoxes(b.body, 0, b.body.size(), b.offset + header);
        from += b.size;
        out.push_back(std::move(b));
    }
    return out;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's top-level boxes, each with what it holds.
inline QList<MovieBox> readMovie(const QString& path) {
    const QByteArray data = fileBytes(path);
    return readBoxes(data, 0, data.size(), 0);
}

} // namespace vx::movietest
