#pragma once
#include "platform/AppIdentity.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vx {

// "Choose from Applications…": the installed applications (the desktop entries of the XDG data
// folders that menus show), sorted by name and filtered as the presenter types. Entries are read
// as data: their names and icons are shown, nothing of them is ever run. It opens without
// blocking; `chosen` gets the entry's id and name when the presenter picks one.
class AppPicker : public QDialog {
    Q_OBJECT
public:
    using Chosen = std::function<void(const QString& id, const QString& name)>;
    AppPicker(const DesktopEntryIndex& entries, Chosen chosen, QWidget* parent = nullptr);

    // The listed entries in the order shown: by name, then id.
    static std::vector<DesktopEntry> applications(const DesktopEntryIndex& entries);

    QLineEdit* filterField() const { return filter_; }
    QListWidget* list() const { return list_; }
    QPushButton* chooseButton() const { return choose_; }
    // Ids of the rows shown now.
    QStringList shownIds() const;

private:
    void filter(const QString& text);
    void choose();
    Chosen chosen_;
    QLineEdit* filter_;
    QListWidget* list_;
    QPushButton* choose_;
};

} // namespace vx
