#include "ui/panel/AccessPrompt.h"

#include "controls/InkText.h"
#include "controls/Painting.h"
#include "ui/panel/PanelHooks.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vx {

GradientSymbol::GradientSymbol(const QString& symbol, double points, QWidget* parent)
    : QWidget(parent), symbol_(symbol), points_(points) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientSymbol::sizeHint() const {
    const int side = int(std::ceil(SymbolIcon::side(points_)));
    return {side, side};
}

void GradientSymbol::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    QImage img(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(q, QRectF(rect()), symbol_, Qt::white);
        q.setCompositionMode(QPainter::CompositionMode_SourceIn);
        q.fillRect(rect(), Palette::brandGradient(QRectF(rect()), layoutDirection()));
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), img);
}

BrandCapsuleButton::BrandCapsuleButton(const QString& title, QWidget* parent)
    : PlainButton(parent), title_(title) {
    setFont(uiFont(13, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QSize BrandCapsuleButton::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(title_) + 44)), int(std::ceil(fm.height() + 18))};
}

void BrandCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::brandGradient(r, layoutDirection()));
    p.drawPath(capsule(r));
    if (hovering()) {
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawPath(capsule(r));
    }
    p.setPen(Palette::onBrand());
    p.drawText(r, Qt::AlignCenter, title_);
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

AccessPrompt::AccessPrompt(PanelContext& context, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    column->addStretch(1);

    auto* symbol = new GradientSymbol(QStringLiteral("lock.display"), 38, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new InkText(QStringLiteral("Allow screen recording"), 16, QFont::Bold, 1.0, this);
    title->setAlignment(Qt::AlignCenter);
    title->setAccessibleRole(QAccessible::Heading);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* body =
        new InkText(QStringLiteral("Velantrix uses it to show your windows and screens on the stage. "
                                   "Nothing is recorded, saved or sent anywhere."),
                    12.5, QFont::Normal, 0.65, this);
    body->setWrap(InkText::Wrap::wrap);
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(body);

    // On an X11 desktop nothing grants this access: it is there whenever the program runs on an X
    // server, so the button looks again rather than opening a settings pane that does not exist.
    button_ = new BrandCapsuleButton(QStringLiteral("Check Again"), this);
    button_->setAccessibleDescription(QStringLiteral("Checks whether Velantrix can read the screen now"));
    connect(button_, &QAbstractButton::clicked, this, [&context] { context.model.requestScreenAccess(); });
    column->addWidget(button_, 0, Qt::AlignHCenter);

    auto* note =
        new InkText(QStringLiteral("Velantrix reads screens and windows on an X11 desktop. Log in to an X11 "
                                   "(Xorg) session, then reopen Velantrix."),
                    11, QFont::Normal, 0.55, this);
    note->setWrap(InkText::Wrap::wrap);
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(note);
    column->addStretch(1);
}

} // namespace vx
