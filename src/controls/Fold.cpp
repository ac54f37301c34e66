#include "controls/Fold.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "base/Defaults.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace vx {

Fold::Fold(std::shared_ptr<Defaults> defaults, QString key, QWidget* content, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), key_(std::move(key)), content_(content),
      fade_(new QGraphicsOpacityEffect(content)), animation_(content) {
    fade_->setEnabled(false);
    content_->setGraphicsEffect(fade_);
    closed_ = defaults_->boolFor(key_);
    openness_ = closed_ ? 0.0 : 1.0;
    // A content not laid into its parent yet shows along with it; shown now, it would open as a
    // window of its own for a moment.
    if (closed_ || content_->parentWidget()) content_->setVisible(!closed_);
    connect(defaults_.get(), &Defaults::changed, this, [this](const QString& key) {
        if (key == key_) sync();
    });
}

void Fold::toggle() {
    defaults_->set(key_, !closed_);
}

void Fold::sync() {
    const bool closed = defaults_->boolFor(key_);
    if (closed == closed_) return;
    closed_ = closed;
    Q_EMIT closedChanged();
    const double from = openness_;
    const double to = closed ? 0.0 : 1.0;
    if (!closed) content_->setVisible(true);
    fade_->setEnabled(true);
    animation_.run(Motion::kFold, [this, from, to](double t) {
        openness_ = from + (to - from) * t;
        fade_->setOpacity(openness_);
        if (t >= 1.0) {
            fade_->setEnabled(false);
            content_->setVisible(!closed_);
        }
        Q_EMIT changed();
    });
}

FoldChevron::FoldChevron(const Fold* fold, double points, QWidget* parent)
    : QWidget(parent), fold_(fold), points_(points) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(fold, &Fold::changed, this, qOverload<>(&QWidget::update));
}

QSize FoldChevron::sizeHint() const {
    const int side = int(std::ceil(SymbolIcon::side(points_)));
    // The frame is one point wider than the symbol: 10 for a section's 9-point chevron, 9 for a
    // sub-list's 8-point one.
    return {int(std::ceil(points_ + 1)), side};
}

void FoldChevron::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double side = std::min<double>(SymbolIcon::side(points_), std::min(width(), height()));
    paintChevron(p, QRectF(rect()).center(), side, 90.0 * fold_->openness(),
                 Palette::primaryInk().in(this, 0.45));
}

FoldHeader::FoldHeader(Fold* fold, QWidget* parent) : PlainButton(parent), fold_(fold) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, fold, &Fold::toggle);
    connect(fold, &Fold::changed, this, qOverload<>(&QWidget::update));
    connect(fold, &Fold::closedChanged, this, [this] {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        announceStateChange(this, changed);
    });
}

void FoldHeader::addView(QWidget* view, int stretch) {
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    static_cast<QHBoxLayout*>(layout())->addWidget(view, stretch, Qt::AlignVCenter);
}

void FoldHeader::addSpacing(int points) {
    static_cast<QHBoxLayout*>(layout())->addSpacing(points);
}

void FoldHeader::addStretch() {
    static_cast<QHBoxLayout*>(layout())->addStretch(1);
}

void FoldHeader::addAccessibleState(QAccessible::State& state) const {
    state.expandable = true;
    state.expanded = !fold_->closed();
    state.collapsed = fold_->closed();
}

void FoldHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFocusRing(p, roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4));
}

} // namespace vx
