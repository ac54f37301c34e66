#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vx {

// The first bytes of a file, for sims that recognise files by what they hold.
inline QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

} // namespace vx
