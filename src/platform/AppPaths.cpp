#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vx {

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0));
}

std::optional<QString> resourceIn(const QString& folder, const QString& name, const QString& extension) {
    if (folder.isEmpty() || name.contains('/') || extension.contains('/')) return std::nullopt;
    const QString file = extension.isEmpty() ? name : name + "." + extension;
    if (file == "." || file == "..") return std::nullopt;
    const QFileInfo info(QDir(folder).filePath(file));
    if (!info.isFile()) return std::nullopt;
    return info.absoluteFilePath();
}

SystemAppPaths::SystemAppPaths(const QString& fallback) {
    const QString exeDir = QCoreApplication::applicationDirPath();
    resourceFolders_ << QDir(exeDir).filePath("../share/velantrix/resources")
                     << QDir(exeDir).filePath("resources");
    if (!fallback.isEmpty()) resourceFolders_ << fallback;
}

QString SystemAppPaths::mediaFolder() const {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("velantrix");
}

QString SystemAppPaths::recordingsFolder() const {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("velantrix/recordings"));
}

QString SystemAppPaths::temporaryFolder() const {
    return QDir::tempPath();
}

std::optional<QString> SystemAppPaths::resource(const QString& name, const QString& extension) const {
    for (const auto& folder : resourceFolders_)
        if (auto r = resourceIn(folder, name, extension)) return r;
    return std::nullopt;
}

std::optional<QString> FixedAppPaths::resource(const QString& name, const QString& extension) const {
    return resourceIn(resources_, name, extension);
}

QString FixedAppPaths::recordingsFolder() const {
    return scratch_.isEmpty() ? QString() : QDir(scratch_).filePath(QStringLiteral("recordings"));
}

QString FixedAppPaths::temporaryFolder() const {
    return scratch_.isEmpty() ? QDir::tempPath() : QDir(scratch_).filePath(QStringLiteral("tmp"));
}

} // namespace vx
