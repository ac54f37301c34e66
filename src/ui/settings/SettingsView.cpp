#include "ui/settings/SettingsView.h"

#include "base/Defaults.h"
#include "controls/InkText.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Theme.h"
#include "core/AppModel.h"
#include "ui/settings/PrivacyTab.h"
#include "ui/settings/ProfilesCard.h"
#include "ui/settings/ShortcutsTab.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

namespace {
struct TabInfo {
    const char* tag;
    const char* label;
    const char* symbol;
};
constexpr TabInfo kTabs[] = {
    {"look", "Look", "paintbrush"},
    {"privacy", "Privacy", "eye.slash"},
    {"shortcuts", "Shortcuts", "keyboard"},
};
} // namespace

const QStringList& SettingsView::tags() {
    static const QStringList list = [] {
        QStringList out;
        for (const auto& t : kTabs)
            out << QString::fromLatin1(t.tag);
        return out;
    }();
    return list;
}

SettingsView::SettingsView(AppModel& model, std::shared_ptr<Defaults> standard, QWidget* parent,
                           LookTab::MakeLoginItem makeLoginItem)
    : QWidget(parent, Qt::Window), model_(model), standard_(std::move(standard)) {
    // The panel finds the window by this name to bring it forward.
    setObjectName(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    model_.attachTheme(this);
    setWindowTitle(kTitle);
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    column->addWidget(tabs_);
    for (const auto& t : kTabs) {
        const QString label = QString::fromLatin1(t.label);
        const QLatin1String tag(t.tag);
        QWidget* content = tag == QLatin1String("shortcuts") ? new ShortcutsTab(model_)
                           : tag == QLatin1String("look")
                               ? static_cast<QWidget*>(new LookTab(model_, standard_,
                                                                   makeLoginItem ? makeLoginItem() : nullptr))
                               : static_cast<QWidget*>(new PrivacyTab(model_));
        QWidget* page = scrolled(content);
        page->setObjectName(QString::fromLatin1(t.tag));
        tabs_->addTab(page, label);
    }
    followAppearance();
    showStoredTab();
    // Switching tabs stores the new tag at once, so the next opening starts there.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < tags().size()) standard_->set(kTabKey, tags().at(index));
    });
}

QString SettingsView::currentTag() const {
    return tags().value(tabs_->currentIndex());
}

void SettingsView::showStoredTab() {
    const int index = tags().indexOf(standard_->stringValue(kTabKey).value_or(QString()));
    QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index < 0 ? 0 : index);
}

void SettingsView::open(const QString& tag) {
    if (!tag.isEmpty()) standard_->set(kTabKey, tag);
    showStoredTab();
    show();
    raise();
    activateWindow();
}

void SettingsView::openOnProfiles() {
    open(QStringLiteral("look"));
    auto* scroll = qobject_cast<QScrollArea*>(tabs_->currentWidget());
    auto* card = scroll ? scroll->findChild<ProfilesCard*>() : nullptr;
    if (!card) return;
    // Laid out now, so the card's place is known before the window first draws.
    scroll->widget()->layout()->activate();
    scroll->ensureWidgetVisible(card, 0, kPadding);
}

QWidget* SettingsView::scrolled(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(content);
    layout->addStretch(1);
    scroll->setWidget(padded);
    // The page paints nothing itself: the window background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns filling on; the page must show the window background instead.
    padded->setAutoFillBackground(false);
    return scroll;
}

bool SettingsView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Whatever renames the window, it reads its own title again right after; an equal title is left alone.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != kTitle) setWindowTitle(kTitle);
    return handled;
}

// The tab bar is a desktop control: it is given the palette's colours of the appearance the
// window draws in, and its symbols are redrawn in that ink.
void SettingsView::followAppearance() {
    const Appearance now = Palette::appearanceOf(this);
    if (drawnIn_ == now) return;
    drawnIn_ = now;
    const QColor background = Palette::windowBackground().resolve(now);
    const QColor ink = Palette::primaryInk().resolve(now);
    QPalette colours = tabs_->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        colours.setColor(role, background);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, ink);
    tabs_->setPalette(colours);
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabIcon(i, SymbolIcon::icon(QString::fromLatin1(kTabs[i].symbol), ink));
}

void SettingsView::paintEvent(QPaintEvent*) {
    followAppearance();
    QPainter(this).fillRect(rect(), Palette::windowBackground().in(this));
}

} // namespace vx
