#include "ui/panel/PanelFooter.h"

#include "controls/InkText.h"
#include "controls/Keycap.h"
#include "ui/panel/PanelHooks.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vx {

namespace {
constexpr double kPoints = 11.5;

// A button in the desktop's own style; its title is plain text, never a mnemonic.
QPushButton* footerButton(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    b->setFont(uiFont(kPoints, QFont::Medium));
    b->setAccessibleName(title);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}
} // namespace

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, kPoints, Palette::accentInk(), 1.0, this), 0, Qt::AlignTop);
    text_ = new InkText(text, kPoints, QFont::Normal, 1.0, this);
    text_->setInk(Palette::accentInk(), 1.0);
    text_->setWrap(InkText::Wrap::wrap);
    row->addWidget(text_, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SymbolLabel::setText(const QString& text) {
    text_->setText(text);
}
QString SymbolLabel::text() const {
    return text_->text();
}

ShortcutHint::ShortcutHint(PanelContext& context, StageAction action, const QString& label, QWidget* parent)
    : QWidget(parent), context_(context), action_(action), label_(label) {
    AccessibleControl::install();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    keycap_ = new Keycap(QString(), this);
    keycap_->setAccessibilityHidden(true);
    auto* text = new InkText(label, 11, QFont::Normal, 0.6, this);
    text->setAccessibilityHidden(true);
    row->addWidget(keycap_);
    row->addWidget(text);
    refresh();
}

void ShortcutHint::refresh() {
    const auto combo = context_.model.shortcuts().combo(action_);
    keyText_ = combo ? combo->displayText(context_.model.keyNames()) : QString();
    keycap_->setText(keyText_);
    setAccessibleName(keyText_.isEmpty() ? QString()
                                         : KeyCombo::spokenText(keyText_) + QStringLiteral(": ") + label_);
    setVisible(!keyText_.isEmpty());
}

PanelFooter::PanelFooter(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 11, 16, 11);
    column->setSpacing(8);

    error_ = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), this);
    column->addWidget(error_);
    fixRow_ = new QWidget(this);
    auto* fixLine = new QHBoxLayout(fixRow_);
    fixLine->setContentsMargins(22, 0, 0, 0);
    fix_ = footerButton(QString(), fixRow_);
    fixLine->addWidget(fix_);
    fixLine->addStretch(1);
    column->addWidget(fixRow_);
    connect(fix_, &QPushButton::clicked, this, &PanelFooter::openFix);

    guard_ = new QWidget(this);
    auto* guardLine = new QHBoxLayout(guard_);
    guardLine->setContentsMargins(0, 0, 0, 0);
    guardLine->setSpacing(6);
    guardLine->addWidget(
        new SymbolLabel(QStringLiteral("eye.slash"),
                        QStringLiteral("Privacy guard paused: private apps and tabs can be shown."), guard_),
        1);
    guardLine->addSpacing(4);
    resume_ = footerButton(QStringLiteral("Resume"), guard_);
    guardLine->addWidget(resume_, 0, Qt::AlignVCenter);
    column->addWidget(guard_);
    connect(resume_, &QPushButton::clicked, this, [this] { context_.model.setGuardPaused(false); });

    hotkeys_ = new SymbolLabel(QStringLiteral("keyboard"),
                               QStringLiteral("Some shortcuts are taken by another app."), this);
    column->addWidget(hotkeys_);

    auto* hints = new QHBoxLayout;
    hints->setSpacing(6);
    share_ = new ShortcutHint(context_, StageAction::shareWindow,
                              QStringLiteral("share the window you're in"), this);
    stop_ = new ShortcutHint(context_, StageAction::stop, QStringLiteral("off stage"), this);
    hints->addWidget(share_);
    hints->addStretch(1);
    hints->addWidget(stop_);
    column->addLayout(hints);

    connect(&context_.model.shortcuts(), &ShortcutStore::bindingsChanged, this, &PanelFooter::refresh);
    refresh();
}

void PanelFooter::refresh() {
    const AppModel& model = context_.model;
    const auto& message = model.errorMessage();
    error_->setVisible(message.has_value());
    if (message) error_->setText(*message);
    const auto& fix = model.errorFix();
    // The fix belongs to its message and never shows without it.
    fixRow_->setVisible(message && fix);
    if (fix) {
        fix_->setText(QString(fix->label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        fix_->setAccessibleName(fix->label);
    }
    guard_->setVisible(model.guardPaused());
    hotkeys_->setVisible(!model.hotkeysRegistered());
    share_->refresh();
    stop_->refresh();
}

void PanelFooter::openFix() {
    const auto& fix = context_.model.errorFix();
    if (!fix) return;
    // The request's result is not checked: the desktop shows its own failure, if any.
    if (context_.hooks.openFix) {
        context_.hooks.openFix(fix->target);
        return;
    }
    const QUrl url(fix->target, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
    else
        context_.model.openAccessSettings(fix->target);
}

void PanelFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Palette::wellFill().in(this));
    p.fillRect(QRectF(0, 0, width(), 1), Palette::hairline().in(this));
}

} // namespace vx
