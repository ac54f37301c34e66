#include "base/DefaultsSuites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <vector>

namespace vx {

FileDefaultsSuites::FileDefaultsSuites(QString folder, QString standardName, QString scratchRoot)
    : folder_(std::move(folder)), standardName_(std::move(standardName)),
      scratchRoot_(std::move(scratchRoot)) {}

namespace {
bool safeSuiteName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}
} // namespace

std::shared_ptr<Defaults> FileDefaultsSuites::suite(const QString& name) {
    if (!safeSuiteName(name)) return Defaults::inMemory(name);
    auto& d = open_[name];
    if (!d) d = Defaults::atPath(name, QDir(folder_).filePath(name + ".json"));
    return d;
}

QString makePrivateTempFolder(const QString& prefix, const QString& root) {
    static std::vector<std::unique_ptr<QTemporaryDir>> kept;
    const QString base = root.isEmpty() ? QDir::tempPath() : root;
    auto dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(prefix + "-XXXXXX"));
    if (!dir->isValid()) return {};
    // QTemporaryDir creates the folder 0700; make sure of it anyway.
    if (!QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = dir->path();
    kept.push_back(std::move(dir));
    return path;
}

std::shared_ptr<Defaults> FileDefaultsSuites::scratch(const QString& name) {
    if (!safeSuiteName(name)) return nullptr;
    const QString folder = makePrivateTempFolder("velantrix-scratch", scratchRoot_);
    if (folder.isEmpty()) return nullptr;
    auto d = Defaults::atPath(name, QDir(folder).filePath(name + ".json"));
    d->clear();
    return d;
}

std::shared_ptr<Defaults> MemoryDefaultsSuites::suite(const QString& name) {
    auto& d = open_[name];
    if (!d) d = Defaults::inMemory(name);
    return d;
}

std::shared_ptr<Defaults> MemoryDefaultsSuites::scratch(const QString& name) {
    return Defaults::inMemory(name);
}

} // namespace vx
