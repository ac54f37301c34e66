#include "privacy/PrivacyList.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

// Desktop entries are small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 256 * 1024;
// Names are shown in lists; a longer one is cut.
constexpr qsizetype kMaxNameLength = 200;

// The desktop-file id: the path below an "applications" folder with "/" turned into "-",
// else the file name, without the ".desktop" extension.
QString desktopFileId(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString marker = QStringLiteral("/applications/");
    const qsizetype at = absolute.lastIndexOf(marker);
    QString id = at >= 0 ? absolute.mid(at + marker.size()) : QFileInfo(path).fileName();
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return id;
}

} // namespace

std::optional<std::pair<QString, QString>> PrivacyList::appFromDesktopFile(const QString& path) {
    QFile file(path);
    if (!path.endsWith(QLatin1String(".desktop")) || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxEntryBytes)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.read(kMaxEntryBytes)).split(QLatin1Char('\n'));
    bool inEntry = false;
    bool isApplication = false;
    QString name;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type")) isApplication = value == QLatin1String("Application");
        if (key == QLatin1String("Name")) name = value;
    }
    const QString id = desktopFileId(path);
    if (!isApplication || id.isEmpty()) return std::nullopt;
    if (name.isEmpty()) name = QFileInfo(path).fileName().remove(QLatin1String(".desktop"));
    return std::make_pair(id, name.left(kMaxNameLength));
}

} // namespace vx
