#include "ui/panel/PreviewCard.h"

#include "controls/Painting.h"
#include "ui/panel/PanelHooks.h"
#include "controls/PanelLook.h"
#include "controls/Palette.h"
#include "ui/panel/PreviewLayerHost.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"

#include <QPainter>
#include <algorithm>
#include <QPointer>

namespace vx {

namespace {
constexpr double kAspect = 16.0 / 9.0;

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
} // namespace

QString stageStatusText(const AppModel& model) {
    if (model.frozen()) return QStringLiteral("Frozen");
    if (!model.current()) return QStringLiteral("Idle");
    return QStringLiteral("On stage");
}

PreviewOverlay::PreviewOverlay(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool PreviewOverlay::showsOutOfSight() const {
    return context_.model.stageOutOfSight() && !context_.model.isSample();
}

bool PreviewOverlay::showsCapsule() const {
    return context_.model.current() || context_.model.frozen();
}

namespace {
struct CapsuleLayout {
    QFont wordFont = uiFont(9.5, kHeavyWeight);
    QFont titleFont = uiFont(11, QFont::Medium);
    QString word;
    QString title;
    double wordWidth = 0, titleWidth = 0, height = 0;
};

CapsuleLayout capsuleLayout(const AppModel& model, double maxWidth) {
    CapsuleLayout c;
    c.wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    c.word = stageStatusText(model).toUpper();
    c.wordWidth = QFontMetricsF(c.wordFont).horizontalAdvance(c.word);
    c.height = std::max(QFontMetricsF(c.wordFont).height(), QFontMetricsF(c.titleFont).height()) + 10;
    if (model.current()) {
        c.title = model.current()->title;
        const double room = std::max(0.0, maxWidth - (18 + 7 + 6 + c.wordWidth + 6));
        c.titleWidth = std::min(room, QFontMetricsF(c.titleFont).horizontalAdvance(c.title));
    }
    return c;
}
} // namespace

QRectF PreviewOverlay::capsuleRect() const {
    if (!showsCapsule()) return {};
    const CapsuleLayout c = capsuleLayout(context_.model, width() - 18);
    double w = 18 + 7 + 6 + c.wordWidth;
    if (!c.title.isEmpty()) w += 6 + c.titleWidth;
    return QRectF(9, height() - 9 - c.height, std::ceil(w), c.height);
}

PreviewOverlay::Look PreviewOverlay::look() const {
    Look l;
    l.size = size();
    l.pixelRatio = devicePixelRatioF();
    l.direction = layoutDirection();
    l.outOfSight = showsOutOfSight();
    l.capsule = showsCapsule();
    l.frozen = context_.model.frozen();
    l.onStage = context_.model.current().has_value();
    if (l.onStage) l.title = context_.model.current()->title;
    if (auto* card = qobject_cast<PreviewCard*>(parentWidget()); card && card->keyboardFocus())
        l.focusRing = Palette::primaryInk().in(this, 0.6);
    return l;
}

namespace {
// The tiles of a mostly clear picture that hold anything, in device-independent pixels.
QRegion partsWithInk(const QImage& picture, double pixelRatio) {
    constexpr int kTile = 16;
    QRegion parts;
    for (int top = 0; top < picture.height(); top += kTile)
        for (int left = 0; left < picture.width(); left += kTile) {
            const int w = std::min(kTile, picture.width() - left), h = std::min(kTile, picture.height() - top);
            bool ink = false;
            for (int y = top; y < top + h && !ink; ++y) {
                const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y)) + left;
                ink = std::any_of(row, row + w, [](quint32 pixel) { return pixel != 0; });
            }
            if (ink)
                parts += QRectF(left / pixelRatio, top / pixelRatio, w / pixelRatio, h / pixelRatio).toAlignedRect();
        }
    return parts;
}
} // namespace

void PreviewOverlay::paintEvent(QPaintEvent*) {
    const Look now = look();
    if (drawing_.isNull() || now != drawn_) {
        drawing_ = QImage(size() * now.pixelRatio, QImage::Format_ARGB32_Premultiplied);
        drawing_.setDevicePixelRatio(now.pixelRatio);
        drawing_.fill(Qt::transparent);
        QPainter q(&drawing_);
        draw(q, now);
        q.end();
        drawn_ = now;
        drawnParts_ = partsWithInk(drawing_, now.pixelRatio);
    }
    // Only where something is drawn: the overlay repaints over every new preview picture.
    QPainter p(this);
    for (const QRect& part : drawnParts_)
        p.drawImage(part, drawing_, QRectF(QPointF(part.topLeft()) * now.pixelRatio, QSizeF(part.size()) * now.pixelRatio));
}

void PreviewOverlay::draw(QPainter& p, const Look& look) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (showsOutOfSight()) {
        const QFont head = uiFont(12.5, QFont::DemiBold);
        const QFont body = uiFont(11);
        const QString headText = QStringLiteral("The stage window is out of sight");
        const QString bodyText =
            QStringLiteral("Your meeting gets no picture from it. Click to bring it back.");
        const double width = r.width() - 40;
        const double side = SymbolIcon::side(22);
        const double headH = QFontMetricsF(head).height();
        const QRectF bodyBox = QFontMetricsF(body).boundingRect(
            QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, bodyText);
        const double total = side + 5 + headH + 5 + bodyBox.height();
        double y = r.center().y() - total / 2;
        SymbolIcon::paint(p, QRectF(r.center().x() - side / 2, y, side, side),
                          QStringLiteral("macwindow.badge.plus"), Qt::white);
        y += side + 5;
        PanelLook::paintLine(p, QRectF(20, y, width, headH), headText, head, Qt::white, Qt::AlignCenter);
        y += headH + 5;
        p.setFont(body);
        p.setPen(white(0.7));
        p.drawText(QRectF(20, y, width, bodyBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, bodyText);
    }
    if (showsCapsule()) {
        const QRectF cap = capsuleRect();
        const CapsuleLayout c = capsuleLayout(context_.model, width() - 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.62f));
        p.drawPath(capsule(cap));
        double x = cap.left() + 9;
        const double cy = cap.center().y();
        p.setBrush(context_.model.current() ? Palette::brandAmber() : white(0.4));
        p.drawEllipse(QRectF(x, cy - 3.5, 7, 7));
        x += 7 + 6;
        PanelLook::paintLine(p, QRectF(x, cap.top(), c.wordWidth + 1, cap.height()), c.word, c.wordFont,
                             Qt::white);
        x += c.wordWidth + 6;
        if (!c.title.isEmpty())
            PanelLook::paintLine(p, QRectF(x, cap.top(), c.titleWidth, cap.height()), c.title, c.titleFont,
                                 Qt::white);
    }
    // The card's border lies over the picture, so the topmost layer draws it.
    constexpr double w = 1.5;
    p.setBrush(Qt::NoBrush);
    p.setOpacity(0.7);
    p.setPen(QPen(QBrush(Palette::brandGradient(r, layoutDirection())), w));
    p.drawPath(roundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), PreviewCard::kRadius - w / 2));
    p.setOpacity(1);
    if (look.focusRing.isValid()) {
        p.setPen(QPen(look.focusRing, 2));
        p.drawPath(roundedRect(r.adjusted(2, 2, -2, -2), PreviewCard::kRadius - 2));
    }
}

PreviewCard::PreviewCard(PanelContext& context, QWidget* parent) : PlainButton(parent), context_(context) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Stage preview"));
    AppModel& model = context_.model;
    if (model.isSample()) {
        sample_ = new SamplePicture(this);
        sample_->setCornerRadius(kRadius);
    } else {
        // The model runs the live preview while at least one card is visible. The host's last
        // report may come while the panel is torn down, after the model.
        QPointer<AppModel> owner(&model);
        host_ = new PreviewLayerHost(
            model.previewLayer(),
            [owner](bool visible) {
                if (owner) owner->previewViewShown(visible);
            },
            model.clock(), this);
        host_->setCornerRadius(kRadius);
    }
    overlay_ = new PreviewOverlay(context_, this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (asButton_ && context_.hooks.bringStageForward) context_.hooks.bringStageForward();
    });
    refresh();
}

void PreviewCard::refresh() {
    const AppModel& model = context_.model;
    const bool button = (!context_.inWindow || model.stageOutOfSight()) && !model.isSample();
    if (button != asButton_) {
        asButton_ = button;
        setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(button ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(button ? QStringLiteral("Bring the stage window to the front") : QString());
        setAccessibleDescription(button ? QStringLiteral("Brings the stage window to the front") : QString());
    }
    overlay_->update();
    update();
}

int PreviewCard::heightForWidth(int width) const {
    return int(std::round(width / kAspect));
}
QSize PreviewCard::sizeHint() const {
    return {368, heightForWidth(368)};
}
QSize PreviewCard::minimumSizeHint() const {
    return {160, 90};
}

QAccessible::Role PreviewCard::accessibleRole() const {
    return asButton_ ? QAccessible::Button : QAccessible::Graphic;
}

QString PreviewCard::accessibleValue() const {
    const AppModel& model = context_.model;
    if (model.stageOutOfSight()) return QStringLiteral("The stage window is out of sight");
    if (model.current()) return stageStatusText(model) + QStringLiteral(": ") + model.current()->title;
    return stageStatusText(model);
}

QStringList PreviewCard::accessibleActions() const {
    return asButton_ ? PlainButton::accessibleActions() : QStringList();
}

void PreviewCard::resizeEvent(QResizeEvent* e) {
    PlainButton::resizeEvent(e);
    if (host_) host_->setGeometry(rect());
    if (sample_) sample_->setGeometry(rect());
    overlay_->setGeometry(rect());
}

void PreviewCard::paintEvent(QPaintEvent*) {
    // Everything is drawn by the picture and the overlay above it.
}

void PreviewCard::focusInEvent(QFocusEvent* e) {
    PlainButton::focusInEvent(e);
    overlay_->update();
}

void PreviewCard::focusOutEvent(QFocusEvent* e) {
    PlainButton::focusOutEvent(e);
    overlay_->update();
}

} // namespace vx
