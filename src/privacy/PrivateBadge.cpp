#include "privacy/PrivateBadge.h"

#include "base/Clock.h"
#include "controls/SymbolIcon.h"
#include "platform/OverlaySupport.h"
#include "platform/Platform.h"
#include "platform/WindowText.h"
#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

namespace {

constexpr double kLockPoints = 20;
constexpr double kTitlePoints = 15;
constexpr double kDetailPoints = 12;
constexpr double kSpacing = 12;    // between the lock and the texts
constexpr double kLineSpacing = 2; // between the two lines
constexpr double kLeading = 22, kTrailing = 26, kVertical = 11;
constexpr double kMaxDetailWidth = 420; // a long application name is cut, not the badge widened
constexpr double kTopOffset = 52;

} // namespace

PrivateBadge::PrivateBadge(const Platform& platform)
    : window(platform), clock_(platform.clock), support_(platform.overlaySupport), capsule_(Layer::make()),
      lock_(Layer::make()), title_(TextLayer::make()), detail_(TextLayer::make()) {
    window.content->setClock(clock_);
    window.content->setOpacity(0);
    capsule_->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.88));
    capsule_->setBorderWidth(1);
    capsule_->setBorderColor(QColor::fromRgbF(1, 1, 1, 0.18));
    capsule_->setShadowColor(Qt::black);
    capsule_->setShadowOpacity(0.5);
    capsule_->setShadowRadius(12);
    capsule_->setShadowOffset(QPointF(0, -4)); // y up: 4 points downwards
    title_->setFont(TextLayer::systemFont(kTitlePoints, QFont::DemiBold));
    title_->setForegroundColor(Qt::white);
    title_->setString(QStringLiteral("Kept off stage"));
    detail_->setFont(TextLayer::systemFont(kDetailPoints));
    detail_->setForegroundColor(QColor::fromRgbF(1, 1, 1, 0.8));
    detail_->setTruncation(TextTruncation::end);
    window.content->addSublayer(capsule_);
    capsule_->addSublayer(lock_);
    capsule_->addSublayer(title_);
    capsule_->addSublayer(detail_);
}

PrivateBadge::~PrivateBadge() {
    lifetime_.end();
}

QSizeF PrivateBadge::layout(const QString& detail) {
    const QString text = boundText(detail, 200); // text from another program: plain and bounded
    const double lockSide = SymbolIcon::side(kLockPoints);
    const QFontMetricsF titleMetrics = TextLayer::metrics(title_->font());
    const QFontMetricsF detailMetrics = TextLayer::metrics(detail_->font());
    const double titleWidth = TextLayer::lineWidth(title_->font(), title_->string());
    const double detailWidth = std::min(kMaxDetailWidth, TextLayer::lineWidth(detail_->font(), text));
    const double textWidth = std::ceil(std::max(titleWidth, detailWidth));
    const double textHeight = std::ceil(titleMetrics.height() + kLineSpacing + detailMetrics.height());
    const double innerHeight = std::max(lockSide, textHeight);
    const QSizeF capsule(kLeading + lockSide + kSpacing + textWidth + kTrailing, kVertical * 2 + innerHeight);

    withoutActions([&] {
        capsule_->setFrame(QRectF(kPadding, kPadding, capsule.width(), capsule.height()));
        capsule_->setCornerRadius(capsule.height() / 2);
        const double dpr = std::max(1.0, window.backingScale);
        QImage lock = SymbolIcon::pixmap(QStringLiteral("lock.fill"), lockSide, Qt::white, dpr).toImage();
        lock_->setContents(lock);
        lock_->setFrame(QRectF(kLeading, (capsule.height() - lockSide) / 2, lockSide, lockSide));
        // Layers are y up: the text block is centred, the title above the detail.
        const double textLeft = kLeading + lockSide + kSpacing;
        const double textBottom = (capsule.height() - textHeight) / 2;
        detail_->setString(text);
        detail_->setFrame(QRectF(textLeft, textBottom, textWidth, detailMetrics.height()));
        title_->setFrame(QRectF(textLeft, textBottom + detailMetrics.height() + kLineSpacing, textWidth,
                                titleMetrics.height()));
    });
    return QSizeF(capsule.width() + 2 * kPadding, capsule.height() + 2 * kPadding);
}

QRectF PrivateBadge::placement(const QRectF& frame, const QSizeF& size) {
    const double free = frame.height() - size.height();
    const double offset = free <= 0 ? 0 : std::min(free / 2, kTopOffset);
    return QRectF(frame.center().x() - size.width() / 2, frame.top() + offset, size.width(), size.height());
}

bool PrivateBadge::translucent() const {
    return !support_ || !support_->translucent || support_->translucent();
}

void PrivateBadge::show(const QRectF& rect, std::uint32_t windowID, const QString& text) {
    const int generation = ++number;
    lastShown = Shown{rect, windowID, text};
    visible = true;
    const QSizeF size = layout(text);
    window.frame = placement(rect, size);
    withoutActions([&] { window.content->setOpacity(0); });
    window.orderAbove(windowID);
    // Without a compositing manager the window cannot be see-through, so it shows at once.
    if (translucent())
        animateChanges(kFadeIn, TimingCurve::linear(), [&] { window.content->setOpacity(1); });
    else
        withoutActions([&] { window.content->setOpacity(1); });
    const auto alive = lifetime_.token();
    clock_->schedule(kShown, [this, alive, generation] {
        if (alive) fadeOut(generation);
    });
}

void PrivateBadge::fadeOut(int generation) {
    if (number != generation) return;
    const auto alive = lifetime_.token();
    auto done = [this, alive, generation] {
        if (alive && number == generation) orderOut();
    };
    if (!translucent()) {
        done();
        return;
    }
    animateChanges(
        kFadeOut, TimingCurve::linear(), [&] { window.content->setOpacity(0); }, done);
}

void PrivateBadge::orderOut() {
    visible = false;
    window.orderOut();
    withoutActions([&] { window.content->setOpacity(0); });
}

} // namespace vx
