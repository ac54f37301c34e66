#include "ui/panel/ControlPanelView.h"

#include "ui/panel/AccessPrompt.h"
#include "ui/panel/EffectsSection.h"
#include "controls/Painting.h"
#include "ui/panel/PanelFooter.h"
#include "ui/panel/PanelHeader.h"
#include "controls/Palette.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/ProfileBar.h"
#include "ui/panel/ProfileMenu.h"
#include "ui/panel/RestoreCard.h"
#include "ui/panel/ScenesSection.h"
#include "ui/panel/ScrollAnchor.h"
#include "ui/panel/SourcesSection.h"
#include "ui/panel/TransportRow.h"
#include "controls/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

PanelContent::PanelContent(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    AppModel& model = context_.model;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(18);

    auto* top = new QWidget(this);
    top_ = new QVBoxLayout(top);
    top_->setContentsMargins(0, 0, 0, 0);
    top_->setSpacing(10);
    if (!model.isSample()) top_->addWidget(new ProfileBar(model, profileManager(context_), top));
    preview_ = new PreviewCard(context_, top);
    top_->addWidget(preview_);
    transport_ = new TransportRow(model, top);
    top_->addWidget(transport_);
    column->addWidget(top);

    sources_ = new SourcesSection(context_, this);
    column->addWidget(sources_);
    column->addWidget(new ScenesSection(context_, this));
    column->addWidget(new EffectsSection(context_, this));
    column->addStretch(1);
    refresh();
}

void PanelContent::refresh() {
    refreshRestoreCard();
    preview_->refresh();
    refreshSourcesShown();
    sources_->refresh();
    update();
}

void PanelContent::modelChanged(AppModel::Property property) {
    using P = AppModel::Property;
    switch (property) {
    case P::lastSetup:
        refreshRestoreCard();
        break;
    case P::current:
    case P::frozen:
    case P::stageOutOfSight:
        preview_->refresh();
        break;
    case P::sources:
        refreshSourcesShown();
        break;
    default:
        break;
    }
    sources_->modelChanged(property);
}

void PanelContent::refreshRestoreCard() {
    AppModel& model = context_.model;
    // The restore card stands above the preview only while there is a setup to restore.
    if (model.lastSetup() && !restore_) {
        restore_ = new RestoreCard(model, *model.lastSetup(), this);
        top_->insertWidget(top_->indexOf(preview_), restore_);
    } else if (!model.lastSetup() && restore_) {
        restore_->hide();
        restore_->deleteLater();
        restore_ = nullptr;
    }
}

void PanelContent::refreshSourcesShown() {
    const AppModel& model = context_.model;
    sources_->setVisible(!model.displaySources().isEmpty() || !model.windowSources().isEmpty());
}

const QImage& PanelContent::glow() {
    const QRectF card(preview_->mapTo(this, QPoint(0, 0)), QSizeF(preview_->size()));
    const qreal dpr = devicePixelRatioF();
    // From the top left down past the glow's reach, so the kept picture lies on whole pixels.
    const QSize points(width(), std::min(height(), int(std::ceil(card.bottom())) + 64));
    if (card == glowCard_ && glow_.devicePixelRatio() == dpr && glow_.size() == points * dpr) return glow_;
    glowCard_ = card;
    glow_ = QImage(points * dpr, QImage::Format_ARGB32_Premultiplied);
    glow_.setDevicePixelRatio(dpr);
    glow_.fill(Qt::transparent);
    QPainter p(&glow_);
    QColor colour = Palette::brandOrange();
    colour.setAlphaF(0.22f);
    paintShadow(p, roundedRect(card, PreviewCard::kRadius), colour, 18, QPointF(0, 8));
    return glow_;
}

void PanelContent::paintEvent(QPaintEvent*) {
    // The preview card's glow, which reaches beyond the card itself.
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), glow());
}

ControlPanelView::ControlPanelView(AppModel& model, PanelHooks hooks, bool inWindow, QWidget* parent)
    : WindowSurface(parent), context_{model,
                                      model.standardDefaults(),
                                      std::move(hooks),
                                      inWindow,
                                      {}} {
    context_.openSettingsFromPanel = [this] { openSettingsFromPanel(context_.hooks.openSettings); };
    context_.holdInPlace = [this](QWidget* widget) {
        if (anchor_) anchor_->hold(widget);
    };
    context_.manageProfilesFromPanel = [this] {
        openSettingsFromPanel(context_.hooks.manageProfiles ? context_.hooks.manageProfiles
                                                            : context_.hooks.openSettings);
    };
    model.attachTheme(this);
    setAccessibleName(QStringLiteral("Velantrix"));
    setFixedWidth(kWidth);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    header_ = new PanelHeader(context_, this);
    footer_ = new PanelFooter(context_, this);
    column_->addWidget(header_);
    column_->addWidget(footer_);
    buildBody();

    connect(&model, &AppModel::changed, this, &ControlPanelView::modelChanged);
}

ControlPanelView::~ControlPanelView() {
    // The body goes first: its preview host reports that it is no longer visible while the
    // context it reports to still exists.
    delete body_;
}

void ControlPanelView::buildBody() {
    const bool access = context_.model.hasScreenAccess();
    if (body_ && access == (content_ != nullptr)) return;
    if (body_) {
        // The change may come from a click inside the old body, so it goes once that is over.
        body_->hide();
        body_->deleteLater();
    }
    body_ = nullptr;
    prompt_ = nullptr;
    content_ = nullptr;
    scroll_ = nullptr;
    anchor_ = nullptr;
    if (!access) {
        // Without screen access none of the content is built, only the prompt.
        prompt_ = new AccessPrompt(context_, this);
        body_ = prompt_;
    } else if (context_.model.isSample()) {
        content_ = new PanelContent(context_, this);
        body_ = content_;
    } else {
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->viewport()->setAutoFillBackground(false);
        content_ = new PanelContent(context_);
        scroll_->setWidget(content_);
        // The scroll area fills its widget's background unless told otherwise afterwards; the
        // window's own background shows through instead.
        content_->setAutoFillBackground(false);
        anchor_ = new ScrollAnchor(scroll_);
        body_ = scroll_;
    }
    column_->insertWidget(1, body_, 1);
    body_->show();
}

void ControlPanelView::refresh() {
    buildBody();
    if (content_) content_->refresh();
    footer_->refresh();
}

void ControlPanelView::modelChanged(AppModel::Property property) {
    using P = AppModel::Property;
    switch (property) {
    case P::hasScreenAccess:
        buildBody();
        return;
    case P::errorMessage:
    case P::errorFix:
    case P::guardPaused:
    case P::hotkeysRegistered:
        footer_->refresh();
        return;
    default:
        if (content_) content_->modelChanged(property);
        return;
    }
}

void ControlPanelView::openSettingsFromPanel(const std::function<void()>& open) {
    if (!open) return;
    if (!context_.inWindow && context_.hooks.dismiss) context_.hooks.dismiss();
    open();
    // The settings window may take a moment to appear; bring the first one forward then.
    context_.model.clock()->schedule(0.15, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->objectName().contains(QStringLiteral("Settings"))) continue;
            w->raise();
            w->activateWindow();
            return;
        }
    });
}

} // namespace vx
