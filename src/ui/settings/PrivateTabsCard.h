#pragma once
#include "privacy/GuardedSite.h"
#include "controls/PlainButton.h"
#include "controls/Popover.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {

class AppModel;
class Footnote;
class PillButton;
class PrivacyRowList;

// One open browser tab in the "From an open tab" popover: its title and what choosing it adds.
class OpenTabButton : public PlainButton {
    Q_OBJECT
public:
    OpenTabButton(const QString& title, const QString& detail, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    const QString& detail() const { return detail_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString detail_;
};

// The privacy tab's "Private browser tabs" card: the private sites, and three ways to add one (a
// built-in service, an open tab, custom words or a regular expression with a live test).
class PrivateTabsCard : public QWidget {
    Q_OBJECT
public:
    explicit PrivateTabsCard(AppModel& model, QWidget* parent = nullptr);
    ~PrivateTabsCard() override;

    // The site the "Custom" popover adds for `text`: words matched whole, or the text as a regular
    // expression; none when the trimmed text is empty or the pattern does not compile.
    static std::optional<GuardedSite> customSite(const QString& text, bool regex);
    // The line under the custom field for the open tabs' `titles`; none while the field is empty.
    static std::optional<QString> testLine(const QStringList& titles, const QString& text, bool regex);

    // View state, as the popovers leave it.
    bool showTabs() const { return tabsPopover_ != nullptr; }
    const QStringList& openTabs() const { return openTabs_; }
    bool showCustom() const { return customPopover_ != nullptr; }
    const QString& customText() const { return customText_; }
    bool customRegex() const { return customRegex_; }

    PrivacyRowList* list() const { return list_; }
    Footnote* emptyText() const { return empty_; }
    PillButton* presetsButton() const { return presets_; }
    PillButton* openTabButton() const { return fromTab_; }
    PillButton* customButton() const { return custom_; }
    // The open menu or popovers; null while closed.
    QMenu* presetsMenu() const { return presetsMenu_; }
    Popover* tabsPopover() const { return tabsPopover_; }
    Popover* customPopover() const { return customPopover_; }
    QList<OpenTabButton*> openTabButtons() const;
    QLineEdit* customField() const { return field_; }
    QCheckBox* regexBox() const { return regexBox_; }
    Footnote* testText() const { return test_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }

    void refresh();
    void openPresets();
    void openTabsPopover();
    void openCustom();

private:
    void customChanged();
    void addCustom();
    QStringList browserTitles() const;
    AppModel& model_;
    PrivacyRowList* list_;
    Footnote* empty_;
    PillButton* presets_;
    PillButton* fromTab_;
    PillButton* custom_;
    QPointer<QMenu> presetsMenu_;
    QPointer<Popover> tabsPopover_;
    QPointer<Popover> customPopover_;
    QStringList openTabs_;
    QStringList customTitles_; // the browser titles when the custom popover opened
    QString customText_;
    bool customRegex_ = false;
    QLineEdit* field_ = nullptr;
    QCheckBox* regexBox_ = nullptr;
    Footnote* test_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace vx
