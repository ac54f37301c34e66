#pragma once
#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vx {

// The fields of a desktop entry that identify an application.
struct DesktopEntry {
    QString id; // file name without ".desktop"
    QString name;
    QString icon;
    QString startupWMClass;
    // False for an entry that asks not to be shown in menus (NoDisplay) or is not an application.
    bool listed = true;
};

// The installed desktop entries (first one of each id wins, in XDG order).
class DesktopEntryIndex {
public:
    DesktopEntryIndex() = default;
    explicit DesktopEntryIndex(std::vector<DesktopEntry> entries) : entries_(std::move(entries)) {}
    // Reads $XDG_DATA_HOME and $XDG_DATA_DIRS once per process; thread-safe.
    static std::shared_ptr<const DesktopEntryIndex> system();
    // Reads the "[Desktop Entry]" group of one file; none for hidden entries or unreadable files.
    static std::optional<DesktopEntry> parse(const QString& path);
    static DesktopEntryIndex scan(const QStringList& applicationDirs);

    const DesktopEntry* byId(const QString& id) const;
    // The entry whose StartupWMClass is the class or instance, else whose id (or the last part of a
    // dotted id) equals one of them ignoring case.
    const DesktopEntry* byWmClass(const QString& instance, const QString& wmClass) const;
    const std::vector<DesktopEntry>& entries() const { return entries_; }

private:
    std::vector<DesktopEntry> entries_;
};

// The icon an entry names: a theme icon, or an absolute path to an image file. Null when it names
// neither. Only read as data.
QIcon desktopEntryIcon(const DesktopEntry& entry);

// Who owns a window, from what the window says about itself.
struct AppIdentity {
    QString appId;
    QString name;
    QString iconName; // theme icon to use when the window has no icon of its own
};

// `_GTK_APPLICATION_ID` first, then the desktop entry matching WM_CLASS, then WM_CLASS's class.
AppIdentity identifyApplication(const QString& gtkApplicationId, const QString& wmInstance,
                                const QString& wmClass, const DesktopEntryIndex& index);

// Picks the icon of `_NET_WM_ICON` (width, height, then width*height ARGB values, repeated)
// nearest to `preferred` pixels and at least as large when possible. Malformed entries end the
// scan; icons larger than 512 pixels a side are ignored.
QImage iconFromNetWmIcon(std::span<const std::uint32_t> data, int preferred = 64);

} // namespace vx
