#pragma once
#include <QString>
#include <optional>
#include <QList>
#include <QStringList>

namespace vx {

// Where the program's files live: the media folder for imported copies and the built-in resources.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    // Folder of imported idle-screen media; may not exist yet.
    virtual QString mediaFolder() const = 0;
    // A built-in resource such as "Music-clouds" with extension "m4a"; none when it is not shipped.
    virtual std::optional<QString> resource(const QString& name, const QString& extension) const = 0;
    // Where recordings are kept from their start until the presenter saves them or throws them
    // away, out of reach of the cleaning of temporary files at reboot; may not exist yet.
    virtual QString recordingsFolder() const = 0;
    // The folder for temporary files.
    virtual QString temporaryFolder() const = 0;
};

// $XDG_DATA_HOME/velantrix for media; resources from the install tree, next to the program, or
// from `fallback` (the source tree's resources for a program run from its build folder);
// recordings in $XDG_STATE_HOME/velantrix/recordings.
class SystemAppPaths final : public AppPaths {
public:
    explicit SystemAppPaths(const QString& fallback = {});
    QString mediaFolder() const override;
    std::optional<QString> resource(const QString& name, const QString& extension) const override;
    QString recordingsFolder() const override;
    QString temporaryFolder() const override;

private:
    QStringList resourceFolders_;
};

// Fixed folders (tests, sim platform). Without `scratch` there are no recordings and temporary
// files go to the system's temporary folder; with it, both live in it.
class FixedAppPaths final : public AppPaths {
public:
    FixedAppPaths(QString media, QString resources, QString scratch = {})
        : media_(std::move(media)), resources_(std::move(resources)), scratch_(std::move(scratch)) {}
    QString mediaFolder() const override { return media_; }
    std::optional<QString> resource(const QString& name, const QString& extension) const override;
    QString recordingsFolder() const override;
    QString temporaryFolder() const override;

private:
    QString media_;
    QString resources_;
    QString scratch_;
};

// A single plain path component: not empty, no folders, no "." or "..", no NUL.
bool isPlainFileName(const QString& name);

// A resource file inside `folder`, when name and extension are plain and the file exists.
std::optional<QString> resourceIn(const QString& folder, const QString& name, const QString& extension);

} // namespace vx
