#include "ui/panel/CornerPicker.h"

#include "controls/Painting.h"
#include "controls/Palette.h"

#include <QPainter>

namespace vx {

CornerDot::CornerDot(StageSettings::Corner corner, const QString& name,
                     Binding<StageSettings::Corner> binding, QWidget* parent)
    : ChoiceButton(std::move(binding), corner, kSide, QStringLiteral("Camera position: ") + name,
                   QStringLiteral("Camera in the ") + name, parent),
      corner_(corner) {}

void CornerDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChoiceDot(p, QRectF(kSlop, kSlop, kDot, kDot), lit());
}

CornerPicker::CornerPicker(Binding<StageSettings::Corner> corner, QWidget* parent) : QWidget(parent) {
    using C = StageSettings::Corner;
    setFixedSize(kWidth, kHeight);
    // Corner dots sit kInset in from the edges; their click squares reach kSlop further out.
    const int left = kInset - CornerDot::kSlop, top = left;
    const int right = kWidth - kInset - CornerDot::kDot - CornerDot::kSlop;
    const int bottom = kHeight - kInset - CornerDot::kDot - CornerDot::kSlop;
    const struct {
        C corner;
        const char* name;
        QPoint at;
    } dots[] = {
        {C::topLeft, "top left", {left, top}},
        {C::topRight, "top right", {right, top}},
        {C::bottomLeft, "bottom left", {left, bottom}},
        {C::bottomRight, "bottom right", {right, bottom}},
        {C::center, "middle", {(kWidth - CornerDot::kSide) / 2, (kHeight - CornerDot::kSide) / 2}},
    };
    for (const auto& d : dots) {
        auto* dot = new CornerDot(d.corner, QString::fromLatin1(d.name), corner, this);
        dot->move(d.at);
        dots_ << dot;
    }
}

void CornerPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()), 7, Palette::wellFill().in(this), Palette::hairline().in(this));
}

} // namespace vx
