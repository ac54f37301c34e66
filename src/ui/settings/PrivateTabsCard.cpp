#include "ui/settings/PrivateTabsCard.h"

#include "controls/Footnote.h"
#include "controls/MenuPlacement.h"
#include "controls/InkText.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/Popover.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "privacy/PrivacyList.h"
#include "privacy/SitePattern.h"
#include "ui/settings/PrivacyRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

namespace {

constexpr int kPadding = 14, kSpacing = 8, kTabsWidth = 340, kCustomWidth = 320, kTabsListHeight = 260;
// Each test search gives up after this many steps, so a pattern that backtracks without end costs
// a moment per title rather than freezing the window while the presenter types.
constexpr int kTestMatchLimit = 100000;

InkText* heading(const QString& text, QWidget* parent) {
    auto* t = new InkText(text, 12, QFont::DemiBold, 1.0, parent);
    t->setAccessibleRole(QAccessible::Heading);
    return t;
}

} // namespace

// --- one open tab ----------------------------------------------------------------------------------

OpenTabButton::OpenTabButton(const QString& title, const QString& detail, QWidget* parent)
    : PlainButton(parent), title_(title), detail_(detail) {
    setAccessibleName(title);
    setAccessibleDescription(detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OpenTabButton::sizeHint() const {
    const QFontMetricsF title(uiFont(12)), detail(uiFont(10.5));
    return {int(std::ceil(12 + std::max(title.horizontalAdvance(title_), detail.horizontalAdvance(detail_)))),
            int(std::ceil(8 + title.height() + 1 + detail.height()))};
}

void OpenTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovering() && isEnabled()) p.fillRect(rect(), Palette::hoverFill().in(this));
    const double fade = isEnabled() ? 1.0 : 0.45;
    const QFont titleFont = uiFont(12), detailFont = uiFont(10.5);
    const QFontMetricsF fm(titleFont);
    const QRectF inner = QRectF(rect()).adjusted(6, 4, -6, -4);
    p.setFont(titleFont);
    p.setPen(Palette::primaryInk().in(this, fade));
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), fm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(title_, Qt::ElideRight, inner.width()));
    p.setFont(detailFont);
    p.setPen(Palette::primaryInk().in(this, 0.55 * fade));
    const QFontMetricsF dm(detailFont);
    p.drawText(QRectF(inner.left(), inner.top() + fm.height() + 1, inner.width(), dm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, dm.elidedText(detail_, Qt::ElideRight, inner.width()));
    paintFocusRing(p, QPainterPath([&] {
                       QPainterPath path;
                       path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
                       return path;
                   }()));
}

// --- the card --------------------------------------------------------------------------------------

PrivateTabsCard::PrivateTabsCard(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    empty_ = new Footnote(
        QStringLiteral("Add services such as Gmail or Slack. When one of their tabs is in front, "
                       "the stage is blurred until you switch tabs."),
        this);
    list_ = new PrivacyRowList(this);
    column->addWidget(empty_);
    column->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    presets_ = privacyPill(
        QStringLiteral("Add a service"), QStringLiteral("plus"),
        QStringLiteral("Add a common service to the privacy list"), [this] { openPresets(); }, this);
    fromTab_ = privacyPill(
        QStringLiteral("From an open tab"), QStringLiteral("macwindow"), QString(),
        [this] { openTabsPopover(); }, this);
    custom_ = privacyPill(
        QStringLiteral("Custom"), QStringLiteral("slider.horizontal.3"), QString(), [this] { openCustom(); },
        this);
    for (QWidget* w :
         {static_cast<QWidget*>(presets_), static_cast<QWidget*>(fromTab_), static_cast<QWidget*>(custom_)})
        buttons->addWidget(w, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(&model_.guarded(), &PrivacyList::changed, this, &PrivateTabsCard::refresh);
    refresh();
}

PrivateTabsCard::~PrivateTabsCard() {
    // Their closing steps read this card's state, so they go while it is still whole.
    delete tabsPopover_.data();
    delete customPopover_.data();
}

std::optional<GuardedSite> PrivateTabsCard::customSite(const QString& text, bool regex) {
    const QString trimmed = PrivacyList::trimmedBlanks(text);
    if (trimmed.isEmpty()) return std::nullopt;
    GuardedSite site =
        regex ? GuardedSite{trimmed, trimmed, QStringLiteral("globe")} : PrivacyList::wordsSite(trimmed);
    if (!SitePattern::isValid(site.pattern)) return std::nullopt;
    return site;
}

std::optional<QString> PrivateTabsCard::testLine(const QStringList& titles, const QString& text, bool regex) {
    const auto site = customSite(text, regex);
    if (!site) {
        if (text.isEmpty()) return std::nullopt;
        return QStringLiteral("That isn't a valid regular expression yet.");
    }
    const QString limited = QStringLiteral("(*LIMIT_MATCH=%1)").arg(kTestMatchLimit) + site->pattern;
    QStringList matches;
    for (const QString& title : titles)
        if (SitePattern::matches(limited, PrivacyList::cleanTitle(title))) matches << title;
    if (matches.isEmpty()) return QStringLiteral("Matches none of the tabs open now.");
    return QStringLiteral("Matches %1 tab%2 open now: %3")
        .arg(QString::number(matches.size()), matches.size() == 1 ? QString() : QStringLiteral("s"),
             matches.first());
}

QStringList PrivateTabsCard::browserTitles() const {
    return model_.openBrowserTitles();
}

void PrivateTabsCard::refresh() {
    const PrivacyList& list = model_.guarded();
    list_->clear();
    for (const GuardedSite& site : list.sites()) {
        PrivacyList* store = &model_.guarded();
        auto* row = new PrivacyRow(site.name, QIcon(), site.symbol, 0.6,
                                   [store, name = site.name] { store->removeSite(name); });
        row->nameText()->setToolTip(site.pattern);
        list_->add(row);
    }
    empty_->setVisible(list.sites().isEmpty());
    list_->setVisible(!list.sites().isEmpty());
}

void PrivateTabsCard::openPresets() {
    if (presetsMenu_) presetsMenu_->deleteLater();
    presetsMenu_ = new QMenu(this);
    const PrivacyList& list = model_.guarded();
    const QColor ink = Palette::primaryInk().in(this);
    for (const PresetGroup& group : PrivacyList::presetGroups()) {
        presetsMenu_->addSection(menuText(group.group));
        for (const GuardedSite& preset : group.sites) {
            const bool listed = list.hasSite(preset.name);
            QAction* item = presetsMenu_->addAction(
                SymbolIcon::icon(listed ? QStringLiteral("checkmark") : preset.symbol, ink),
                menuText(preset.name));
            item->setEnabled(!listed);
            connect(item, &QAction::triggered, this, [this, preset] { model_.addPrivateSite(preset); });
        }
    }
    popUpUnder(presetsMenu_, presets_, MenuEdge::leading);
}

void PrivateTabsCard::openTabsPopover() {
    // One at a time: an older one's closing step would clear the newer one's state.
    if (tabsPopover_) tabsPopover_->hide();
    openTabs_ = browserTitles();
    auto* popover = new Popover(fromTab_, kTabsWidth, kPadding, kSpacing, [this] {
        if (tabsPopover_) tabsPopover_->deleteLater();
        tabsPopover_ = nullptr;
    });
    tabsPopover_ = popover;
    auto* column = popover->column();
    column->addWidget(heading(QStringLiteral("Tabs open now"), popover));
    if (openTabs_.isEmpty()) {
        column->addWidget(new Footnote(
            QStringLiteral("No browser windows are open. Open the site in a browser, then try again."),
            popover));
    } else {
        auto* scroll = new QScrollArea(popover);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->viewport()->setAutoFillBackground(false);
        auto* stack = new QWidget;
        auto* rows = new QVBoxLayout(stack);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        const PrivacyList& list = model_.guarded();
        for (const QString& title : openTabs_) {
            const GuardedSite suggestion = PrivacyList::suggestedSite(title);
            const bool listed = list.hasSite(suggestion.name);
            auto* button = new OpenTabButton(title,
                                             listed ? suggestion.name + QStringLiteral(" is on the list")
                                                    : QStringLiteral("Adds ") + suggestion.name,
                                             stack);
            button->setEnabled(!listed);
            connect(button, &QAbstractButton::clicked, this, [this, suggestion] {
                model_.addPrivateSite(suggestion);
                if (tabsPopover_) tabsPopover_->hide();
            });
            rows->addWidget(button);
        }
        scroll->setWidget(stack);
        stack->setAutoFillBackground(false);
        scroll->setFixedHeight(std::min(kTabsListHeight, stack->sizeHint().height()));
        column->addWidget(scroll);
    }
    column->addWidget(
        new Footnote(QStringLiteral("Velantrix remembers the site, not the tab: any tab whose title "
                                    "ends the same way is private."),
                     popover));
    popover->showUnderAnchor();
}

QList<OpenTabButton*> PrivateTabsCard::openTabButtons() const {
    return tabsPopover_ ? tabsPopover_->findChildren<OpenTabButton*>() : QList<OpenTabButton*>{};
}

void PrivateTabsCard::openCustom() {
    if (customPopover_) customPopover_->hide();
    auto* popover = new Popover(custom_, kCustomWidth, kPadding, kSpacing, [this] {
        if (customPopover_) customPopover_->deleteLater();
        customPopover_ = nullptr;
        field_ = nullptr;
        regexBox_ = nullptr;
        test_ = nullptr;
        add_ = cancel_ = nullptr;
    });
    customPopover_ = popover;
    // The live test runs on every keystroke: the open tabs are listed once per popover.
    customTitles_ = browserTitles();
    auto* column = popover->column();
    column->addWidget(heading(QStringLiteral("Custom site"), popover));
    field_ = new QLineEdit(customText_, popover);
    field_->setFrame(true);
    column->addWidget(field_);
    regexBox_ = new QCheckBox(QStringLiteral("Regular expression"), popover);
    regexBox_->setFont(uiFont(11.5));
    regexBox_->setChecked(customRegex_);
    column->addWidget(regexBox_);
    test_ = new Footnote(QString(), popover);
    column->addWidget(test_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), popover);
    add_ = new QPushButton(QStringLiteral("Add"), popover);
    add_->setDefault(true);
    add_->setAutoDefault(true);
    row->addWidget(cancel_);
    row->addWidget(add_);
    column->addLayout(row);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        customText_ = text;
        customChanged();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (add_ && add_->isEnabled()) addCustom();
    });
    connect(regexBox_, &QCheckBox::toggled, this, [this](bool on) {
        customRegex_ = on;
        customChanged();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (customPopover_) customPopover_->hide();
    });
    connect(add_, &QPushButton::clicked, this, [this] { addCustom(); });
    customChanged();
    popover->useControlPalette();
    popover->showUnderAnchor();
    field_->setFocus(Qt::PopupFocusReason);
}

void PrivateTabsCard::customChanged() {
    if (!field_) return;
    QFont font = uiFont(12);
    if (customRegex_) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
    }
    field_->setFont(font);
    field_->setPlaceholderText(customRegex_ ? QStringLiteral("Regular expression, such as \\| Jira$")
                                            : QStringLiteral("Words in the tab title, such as Jira"));
    const auto line = testLine(customTitles_, customText_, customRegex_);
    test_->setText(line.value_or(QString()));
    test_->setVisible(line.has_value());
    add_->setEnabled(customSite(customText_, customRegex_).has_value());
    if (customPopover_) customPopover_->adjustSize();
}

void PrivateTabsCard::addCustom() {
    if (const auto site = customSite(customText_, customRegex_)) model_.addPrivateSite(*site);
    customText_.clear();
    if (customPopover_) customPopover_->hide();
}

} // namespace vx
