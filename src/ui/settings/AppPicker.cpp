#include "ui/settings/AppPicker.h"

#include "controls/ControlPalette.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

namespace {
// Names are shown in a list; a longer one is cut.
constexpr qsizetype kMaxNameLength = 200;
constexpr int kIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
} // namespace

std::vector<DesktopEntry> AppPicker::applications(const DesktopEntryIndex& entries) {
    std::vector<DesktopEntry> out;
    for (const DesktopEntry& e : entries.entries())
        if (e.listed && !e.id.isEmpty()) out.push_back(e);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto shown = [](const DesktopEntry& e) { return e.name.isEmpty() ? e.id : e.name; };
    std::stable_sort(out.begin(), out.end(), [&](const DesktopEntry& a, const DesktopEntry& b) {
        const int byName = collator.compare(shown(a), shown(b));
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    return out;
}

AppPicker::AppPicker(const DesktopEntryIndex& entries, Chosen chosen, QWidget* parent)
    : QDialog(parent), chosen_(std::move(chosen)) {
    setWindowTitle(QStringLiteral("Choose an app"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    if (parent) useControlPalette(this, parent);
    resize(380, 460);
    auto* column = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Choose an app that should never appear on the stage."), this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(QStringLiteral("Search"));
    filter_->setClearButtonEnabled(true);
    column->addWidget(filter_);
    list_ = new QListWidget(this);
    list_->setIconSize(QSize(20, 20));
    list_->setUniformItemSizes(true);
    for (const DesktopEntry& e : applications(entries)) {
        const QString name = (e.name.isEmpty() ? e.id : e.name).left(kMaxNameLength);
        auto* item = new QListWidgetItem(desktopEntryIcon(e), name, list_);
        item->setData(kIdRole, e.id);
        item->setData(kNameRole, name);
        item->setToolTip(e.id);
    }
    column->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    choose_ = buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    choose_->setDefault(true);
    column->addWidget(buttons);

    connect(filter_, &QLineEdit::textChanged, this, &AppPicker::filter);
    connect(list_, &QListWidget::itemActivated, this, [this] { choose(); });
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { choose_->setEnabled(item && !item->isHidden()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &AppPicker::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    choose_->setEnabled(false);
    filter_->setFocus();
}

QStringList AppPicker::shownIds() const {
    QStringList ids;
    for (int i = 0; i < list_->count(); ++i)
        if (!list_->item(i)->isHidden()) ids << list_->item(i)->data(kIdRole).toString();
    return ids;
}

void AppPicker::filter(const QString& text) {
    const QString needle = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const bool match = needle.isEmpty() ||
                           item->data(kNameRole).toString().contains(needle, Qt::CaseInsensitive) ||
                           item->data(kIdRole).toString().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !first) first = item;
    }
    list_->setCurrentItem(first);
}

void AppPicker::choose() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || item->isHidden()) return;
    if (chosen_) chosen_(item->data(kIdRole).toString(), item->data(kNameRole).toString());
    accept();
}

} // namespace vx
