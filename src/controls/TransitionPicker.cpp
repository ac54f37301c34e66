#include "controls/TransitionPicker.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QGridLayout>
#include <QPainter>

namespace vx {

namespace {

constexpr double kSymbolPoints = 10.5, kTitlePoints = 11.5, kGap = 4, kPadY = 6;

class Cell final : public ChoiceCell {
public:
    Cell(ChoiceGroup* group, TransitionPicker::Transition t)
        : ChoiceCell(group, int(t), transitionTitle(t), 7), symbol_(TransitionPicker::symbol(t)) {
        setFont(uiFont(kTitlePoints, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(10);
    }

    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        const double side = SymbolIcon::side(kSymbolPoints);
        return {int(std::ceil(side + kGap + fm.horizontalAdvance(label()) + 12)),
                int(std::ceil(std::max(fm.height(), side) + 2 * kPadY))};
    }

protected:
    void paintCell(QPainter& p, const QRectF& r, bool on) override {
        if (on)
            paintCard(p, r, 7, Palette::brandGradient(r, layoutDirection()), Qt::transparent);
        else
            paintCard(p, r, 7, Palette::wellFill().in(this), Palette::hairline().in(this));

        const QColor ink = on ? Palette::onBrand() : Palette::primaryInk().in(this, 0.85);
        const QFontMetricsF fm(font());
        const double side = SymbolIcon::side(kSymbolPoints);
        const double textWidth =
            std::min(fm.horizontalAdvance(label()), std::max(0.0, r.width() - side - kGap));
        double x = r.center().x() - (side + kGap + textWidth) / 2;
        SymbolIcon::paint(p, QRectF(x, r.center().y() - side / 2, side, side), symbol_, ink);
        x += side + kGap;
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(label(), Qt::ElideRight, textWidth + 1));
    }

private:
    QString symbol_;
};

} // namespace

TransitionPicker::TransitionPicker(Binding<Transition> selection, QWidget* parent)
    : ChoiceGroup(mapBinding<int, Transition>(
                      std::move(selection), [](const Transition& t) { return int(t); },
                      [](const int& i) { return Transition(i); }),
                  4, parent) {
    setAccessibleName(QStringLiteral("Transition"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    int i = 0;
    for (Transition t : allCases<Transition>()) {
        auto* cell = new Cell(this, t);
        addCell(cell);
        grid->addWidget(cell, i / 4, i % 4);
        ++i;
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
}

QString TransitionPicker::symbol(Transition transition) {
    switch (transition) {
    case Transition::cut:
        return QStringLiteral("scissors");
    case Transition::fade:
        return QStringLiteral("circle.lefthalf.filled");
    case Transition::slide:
        return QStringLiteral("rectangle.righthalf.inset.filled.arrow.right");
    case Transition::zoom:
        return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case Transition::flip:
        return QStringLiteral("rectangle.portrait.rotate");
    case Transition::cube:
        return QStringLiteral("cube");
    case Transition::iris:
        return QStringLiteral("circle.dashed");
    case Transition::blur:
        return QStringLiteral("drop");
    }
    return {};
}

} // namespace vx
