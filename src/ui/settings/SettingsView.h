#pragma once
#include "platform/ColorScheme.h"
#include "ui/settings/LookTab.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QTabWidget;

namespace vx {

class AppModel;
class Defaults;

// The settings window: three tabs in a window of fixed size that opens on the tab chosen last
// (stored under "settingsTab"), and whose title stays "Velantrix Settings" whatever sets it.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 600;
    static constexpr int kPadding = 18;
    static inline const QString kTabKey = QStringLiteral("settingsTab");
    static inline const QString kTitle = QStringLiteral("Velantrix Settings");

    // `standard`: the standard user defaults, where the selected tab is kept. `makeLoginItem`: the
    // program's login item for the Look tab (none in tests and render modes).
    SettingsView(AppModel& model, std::shared_ptr<Defaults> standard, QWidget* parent = nullptr,
                 LookTab::MakeLoginItem makeLoginItem = {});

    // The tags in tab order: "look", "privacy", "shortcuts".
    static const QStringList& tags();
    QString currentTag() const;
    // Selects the tab stored under "settingsTab" (the Look tab when it names none).
    void showStoredTab();
    // Brings the window to the front on the stored tab; a non-empty `tag` is stored first (the
    // privacy links open the Privacy tab so).
    void open(const QString& tag);
    // "Manage Profiles…": the Look tab, scrolled to its profiles card.
    void openOnProfiles();
    QTabWidget* tabs() const { return tabs_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* scrolled(QWidget* content);
    void followAppearance();

    AppModel& model_;
    std::shared_ptr<Defaults> standard_;
    QTabWidget* tabs_ = nullptr;
    std::optional<Appearance> drawnIn_;
};

} // namespace vx
