#pragma once
#include "base/Defaults.h"

#include <QHash>
#include <memory>

namespace vx {

// Named suites of user defaults: the standard suite and any named ones.
class DefaultsSuites {
public:
    virtual ~DefaultsSuites() = default;
    virtual std::shared_ptr<Defaults> standard() = 0;
    virtual std::shared_ptr<Defaults> suite(const QString& name) = 0;
    // A suite private to this process, empty at start; null when it cannot be made.
    virtual std::shared_ptr<Defaults> scratch(const QString& name) = 0;
};

// One JSON file per suite in a folder ($XDG_CONFIG_HOME/velantrix for the program).
class FileDefaultsSuites final : public DefaultsSuites {
public:
    // Scratch suites go in private folders under `scratchRoot` (the temporary folder by default).
    FileDefaultsSuites(QString folder, QString standardName, QString scratchRoot = {});
    std::shared_ptr<Defaults> standard() override { return suite(standardName_); }
    std::shared_ptr<Defaults> suite(const QString& name) override;
    std::shared_ptr<Defaults> scratch(const QString& name) override;
    QString folder() const { return folder_; }

private:
    QString folder_;
    QString standardName_;
    QString scratchRoot_;
    QHash<QString, std::shared_ptr<Defaults>> open_;
};

// In-memory suites for tests and the sim platform.
class MemoryDefaultsSuites final : public DefaultsSuites {
public:
    explicit MemoryDefaultsSuites(QString standardName) : standardName_(std::move(standardName)) {}
    std::shared_ptr<Defaults> standard() override { return suite(standardName_); }
    std::shared_ptr<Defaults> suite(const QString& name) override;
    std::shared_ptr<Defaults> scratch(const QString& name) override;

private:
    QString standardName_;
    QHash<QString, std::shared_ptr<Defaults>> open_;
};

// A folder only this user can enter (mode 0700) under `root` (the temporary folder when empty);
// removed at exit. Empty when it cannot be made.
QString makePrivateTempFolder(const QString& prefix, const QString& root = {});

} // namespace vx
