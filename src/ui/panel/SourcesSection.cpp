#include "ui/panel/SourcesSection.h"

#include "controls/CollapsibleSection.h"
#include "controls/Fold.h"
#include "controls/InkText.h"
#include "ui/panel/KeyedRows.h"
#include "ui/panel/PanelHooks.h"
#include "controls/Painting.h"
#include "controls/PanelLook.h"
#include "controls/Palette.h"
#include "ui/panel/SourcePins.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vx {

namespace {
using namespace PanelLook;

constexpr double kTitlePoints = 12.5, kDetailPoints = 10.5, kGap = 10;
const QString kOnStage = QStringLiteral("ON STAGE");
const QString kFollowing = QStringLiteral("FOLLOWING");

bool isWindowLike(const StageSource& s) {
    return s.isWindow() || (s.isSample() && !std::get<StageSource::Sample>(s.kind).isDisplay);
}

// Title over an optional second line, vertically centred in `rect`; returns nothing.
void paintTwoLines(QPainter& p, const QWidget* w, const QRectF& rect, const QString& title,
                   const QString& second) {
    const QFont titleFont = uiFont(kTitlePoints, QFont::Medium);
    const QFont secondFont = uiFont(kDetailPoints);
    const double th = QFontMetricsF(titleFont).height();
    const double sh = second.isEmpty() ? 0 : QFontMetricsF(secondFont).height() + 1;
    const double top = rect.center().y() - (th + sh) / 2;
    paintLine(p, QRectF(rect.left(), top, rect.width(), th), title, titleFont, Palette::primaryInk().in(w));
    if (!second.isEmpty())
        paintLine(p, QRectF(rect.left(), top + th + 1, rect.width(), sh - 1), second, secondFont,
                  Palette::primaryInk().in(w, 0.55));
}

double twoLineHeight(bool second) {
    const double th = QFontMetricsF(uiFont(kTitlePoints, QFont::Medium)).height();
    const double sh = second ? QFontMetricsF(uiFont(kDetailPoints)).height() + 1 : 0;
    return std::max(kTile, th + sh);
}
} // namespace

QString followStatusText(const AppModel& model) {
    if (!model.following()) return QStringLiteral("Shares the window you switch to");
    const auto& current = model.current();
    if (current && isWindowLike(*current))
        return QStringLiteral("Now: ") + (current->detail.isEmpty() ? current->title : current->detail);
    return QStringLiteral("Waiting for a window");
}

QString sourcesSummary(const AppModel& model) {
    if (model.following()) return QStringLiteral("Following your focus");
    const auto count = model.displaySources().size() + model.windowSources().size();
    return QString::number(count) + QStringLiteral(" to choose from");
}

// --- follow row -------------------------------------------------------------------------------

FollowRow::FollowRow(PanelContext& context, QWidget* parent) : PlainButton(parent), context_(context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Follow my focus"));
    setToolTip(
        QStringLiteral("Puts whichever window you switch to on stage. Apps on your privacy list, meeting "
                       "apps and Velantrix itself are skipped. Choosing a screen or window yourself stops "
                       "following."));
    if (context_.hooks.toggleFollow) {
        setAccessibleDescription(toolTip());
        connect(this, &QAbstractButton::clicked, this, [this] { context_.hooks.toggleFollow(); });
    } else {
        // A panel built without the follow operation says so instead of doing nothing.
        setEnabled(false);
        setAccessibleDescription(QStringLiteral("Follow focus isn't available in this version yet."));
    }
    refresh();
}

void FollowRow::refresh() {
    status_ = followStatusText(context_.model);
    if (context_.model.following() != following_) {
        following_ = context_.model.following();
        QAccessible::State changed;
        changed.selected = true;
        announceStateChange(this, changed);
    }
    update();
}

QString FollowRow::badge() const {
    return context_.model.following() ? kFollowing : QString();
}

QSize FollowRow::sizeHint() const {
    return {300, int(std::ceil(twoLineHeight(true) + 2 * kRowPadY))};
}

QString FollowRow::accessibleValue() const {
    return context_.model.following() ? status_ : QStringLiteral("Off");
}

void FollowRow::addAccessibleState(QAccessible::State& state) const {
    if (context_.model.following()) state.selected = true;
}

void FollowRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const bool on = context_.model.following();
    const QRectF r = rect();
    paintRowCard(p, this, r, on, hovering() && isEnabled());
    const QRectF inner = r.adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
    const QRectF tile(inner.left(), inner.center().y() - kTile / 2, kTile, kTile);
    paintSymbolTile(p, this, tile, QStringLiteral("arrow.triangle.swap"), 14, on);
    double right = inner.right();
    if (on) {
        const QSizeF b = badgeSize(kFollowing);
        paintBadge(p, QRectF(right - b.width(), inner.center().y() - b.height() / 2, b.width(), b.height()),
                   kFollowing);
        right -= b.width() + 6;
    }
    paintTwoLines(p, this,
                  QRectF(tile.right() + kGap, inner.top(), right - tile.right() - kGap, inner.height()),
                  QStringLiteral("Follow my focus"), status_);
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), kRowRadius));
}

// --- source rows ------------------------------------------------------------------------------

SourceButton::SourceButton(SourceRow* row) : PlainButton(row), row_(row) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("Puts it on stage"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The model runs the switch; the row neither waits for it nor keeps it.
        AppModel& model = row_->context().model;
        spawn(model.show(row_->source(), std::nullopt, false), "show source");
    });
}

QSize SourceButton::sizeHint() const {
    return {200, int(std::ceil(twoLineHeight(!row_->source().detail.isEmpty())))};
}

QString SourceButton::accessibleValue() const {
    return row_->isOnStage() ? QStringLiteral("On stage") : QString();
}

void SourceButton::addAccessibleState(QAccessible::State& state) const {
    if (row_->isOnStage()) state.selected = true;
}

void SourceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const StageSource& s = row_->source();
    const QRectF r = rect();
    const QRectF tile(0, r.center().y() - kTile / 2, kTile, kTile);
    if (!s.icon.isNull()) {
        const qreal dpr = devicePixelRatioF();
        const QPixmap pm = s.icon.pixmap(QSize(int(kTile), int(kTile)), dpr);
        p.drawPixmap(tile, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    } else {
        paintSymbolTile(p, this, tile,
                        isWindowLike(s) ? QStringLiteral("macwindow") : QStringLiteral("display"), 14, false);
    }
    paintTwoLines(p, this, QRectF(tile.right() + kGap, 0, r.width() - tile.right() - kGap, r.height()),
                  s.title, s.detail);
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), 6));
}

void SourceButton::focusInEvent(QFocusEvent* e) {
    PlainButton::focusInEvent(e);
    Q_EMIT focusChanged();
}

void SourceButton::focusOutEvent(QFocusEvent* e) {
    PlainButton::focusOutEvent(e);
    Q_EMIT focusChanged();
}

PinButton::PinButton(SourceRow* row) : PlainButton(row), row_(row) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this,
            [this] { togglePin(row_->context().model, row_->source()); });
}

bool PinButton::shown() const {
    return row_->slot() || row_->hovering() || row_->mainButton()->hasFocus() || hasFocus();
}

QSize PinButton::sizeHint() const {
    double w = 12 + SymbolIcon::side(9.5);
    if (row_->slot())
        w += 3 + QFontMetricsF(uiFont(10.5, QFont::Bold)).horizontalAdvance(QString::number(*row_->slot()));
    const double h = std::max(SymbolIcon::side(9.5), QFontMetricsF(uiFont(10.5, QFont::Bold)).height()) + 6;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void PinButton::paintEvent(QPaintEvent*) {
    if (!shown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::primaryInk().in(this, 0.10));
    p.drawPath(capsule(r));
    const auto slot = row_->slot();
    const QColor ink = Palette::primaryInk().in(this, slot ? 0.9 : 0.55);
    const double side = SymbolIcon::side(9.5);
    SymbolIcon::paint(p, QRectF(6, r.center().y() - side / 2, side, side),
                      slot ? QStringLiteral("pin.fill") : QStringLiteral("pin"), ink);
    if (slot)
        paintLine(p, QRectF(6 + side + 3, 0, r.width() - side - 9, r.height()), QString::number(*slot),
                  uiFont(10.5, QFont::Bold), ink);
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

void PinButton::focusInEvent(QFocusEvent* e) {
    PlainButton::focusInEvent(e);
    row_->update();
}

void PinButton::focusOutEvent(QFocusEvent* e) {
    PlainButton::focusOutEvent(e);
    row_->update();
}

SourceRow::SourceRow(PanelContext& context, StageSource source, QWidget* parent)
    : QWidget(parent), context_(context), source_(std::move(source)) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    main_ = new SourceButton(this);
    pin_ = new PinButton(this);
    row->addWidget(main_, 1);
    row->addWidget(pin_, 0, Qt::AlignVCenter);
    connect(main_, &SourceButton::focusChanged, pin_, qOverload<>(&QWidget::update));
    refresh();
}

void SourceRow::setSource(StageSource source) {
    source_ = std::move(source);
    refresh();
}

void SourceRow::refresh() {
    const auto& current = context_.model.current();
    const bool wasOnStage = onStage_;
    onStage_ = current && current->id == source_.id;
    if (onStage_ != wasOnStage) {
        QAccessible::State changed;
        changed.selected = true;
        announceStateChange(main_, changed);
    }
    slot_ = pinIndex(context_.model, source_);
    // The badge is drawn by the row, in room kept free at its trailing edge.
    const double badge = onStage_ ? 6 + badgeSize(kOnStage).width() : 0;
    layout()->setContentsMargins(int(kRowPadX), int(kRowPadY), int(std::ceil(kRowPadX + badge)),
                                 int(kRowPadY));
    describe();
    pin_->updateGeometry();
    main_->updateGeometry();
    update();
    main_->update();
    pin_->update();
}

void SourceRow::describe() {
    const QString& t = source_.title;
    main_->setAccessibleName(source_.detail.isEmpty() ? t : t + QStringLiteral(", ") + source_.detail);
    if (slot_) {
        pin_->setToolTip(QStringLiteral("Unpin"));
        pin_->setAccessibleName(QStringLiteral("Unpin ") + t + QStringLiteral(" from shortcut ") +
                                QString::number(*slot_));
    } else {
        pin_->setToolTip(QStringLiteral("Pin to a number shortcut"));
        pin_->setAccessibleName(QStringLiteral("Pin ") + t + QStringLiteral(" to a number shortcut"));
    }
}

QString SourceRow::badge() const {
    return onStage_ ? kOnStage : QString();
}

void SourceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = rect();
    paintRowCard(p, this, r, onStage_, hovering_);
    if (onStage_) {
        const QSizeF b = badgeSize(kOnStage);
        paintBadge(
            p,
            QRectF(r.right() - kRowPadX - b.width(), r.center().y() - b.height() / 2, b.width(), b.height()),
            kOnStage);
    }
}

void SourceRow::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    pin_->update();
    QWidget::enterEvent(e);
}

void SourceRow::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    pin_->update();
    QWidget::leaveEvent(e);
}

// --- sub-lists --------------------------------------------------------------------------------

SubSection::SubSection(PanelContext& context, const QString& title, const QString& key, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    list_ = new QWidget(this);
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    fold_ = new Fold(context_.defaults, key, list_, this);
    header_ = new FoldHeader(fold_, this);
    header_->setAccessibleName(title);
    header_->setAccessibleValueFunction([this] {
        return fold_->closed() ? QStringLiteral("Collapsed, ") + QString::number(rows_.size())
                               : QStringLiteral("Expanded");
    });
    header_->setContentsMargins(0, 4, 0, 0);
    header_->addView(new FoldChevron(fold_, 8, header_));
    header_->addSpacing(5);
    auto* heading = new InkText(title, 11, QFont::DemiBold, 0.45, header_);
    header_->addView(heading);
    header_->addSpacing(5);
    header_->addStretch();
    count_ = new InkText(QStringLiteral("0"), 11, QFont::Normal, 0.45, header_);
    header_->addView(count_);

    column->addWidget(header_);
    column->addWidget(list_);
    connect(fold_, &Fold::changed, this, &SubSection::refresh);
    refresh();
}

bool SubSection::closed() const {
    return fold_->closed();
}

void SubSection::setSources(const QList<StageSource>& sources) {
    rows_ = keepRows(
        rows_, sources, *list_, [](const SourceRow& r, const StageSource& s) { return r.source().id == s.id; },
        [this](const StageSource& s, int) { return new SourceRow(context_, s, list_); },
        [](SourceRow& r, const StageSource& s, int) { r.setSource(s); });
    refresh();
}

void SubSection::refresh() {
    count_->setText(QString::number(rows_.size()));
    count_->setVisible(fold_->closed());
    header_->setAccessibleDescription(fold_->closed() ? QStringLiteral("Shows this list")
                                                      : QStringLiteral("Hides this list"));
}

// --- the section ------------------------------------------------------------------------------

SourcesSection::SourcesSection(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    follow_ = new FollowRow(context_, content);
    screens_ = new SubSection(context_, QStringLiteral("Screens"),
                              QStringLiteral("sectionClosed.sources.screens"), content);
    windows_ = new SubSection(context_, QStringLiteral("Windows"),
                              QStringLiteral("sectionClosed.sources.windows"), content);
    column->addWidget(follow_);
    column->addWidget(screens_);
    column->addWidget(windows_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    section_ =
        new CollapsibleSection(QStringLiteral("Sources"), sourcesSummary(context_.model), context_.defaults,
                               QStringLiteral("sectionClosed.sources"), nullptr, content, this);
    outer->addWidget(section_);
    refresh();
}

QList<SourceRow*> SourcesSection::rows() const {
    return screens_->rows() + windows_->rows();
}

void SourcesSection::refresh() {
    section_->setSummary(sourcesSummary(context_.model));
    follow_->refresh();
    refreshLists();
    refreshRows();
}

void SourcesSection::modelChanged(AppModel::Property property) {
    using P = AppModel::Property;
    switch (property) {
    case P::sources:
        section_->setSummary(sourcesSummary(context_.model));
        refreshLists();
        refreshRows();
        return;
    case P::following:
        section_->setSummary(sourcesSummary(context_.model));
        follow_->refresh();
        return;
    case P::current:
        follow_->refresh();
        refreshRows();
        return;
    case P::pins:
        refreshRows();
        return;
    default:
        return;
    }
}

void SourcesSection::refreshLists() {
    const auto displays = context_.model.displaySources();
    const auto windows = context_.model.windowSources();
    screens_->setSources(displays);
    screens_->setVisible(!displays.isEmpty());
    windows_->setSources(windows);
    windows_->setVisible(!windows.isEmpty());
}

void SourcesSection::refreshRows() {
    for (SourceRow* row : rows())
        row->refresh();
}

} // namespace vx
