#include "controls/ChoiceBar.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vx {

namespace {

constexpr double kPoints = 11.5;

class Segment final : public ChoiceCell {
public:
    Segment(ChoiceGroup* group, int index, const QString& label) : ChoiceCell(group, index, label, 6) {}

    QSize sizeHint() const override {
        const QFontMetricsF fm(uiFont(kPoints, QFont::DemiBold));
        return {int(std::ceil(fm.horizontalAdvance(label()) + 16)), int(std::ceil(fm.height() + 10))};
    }

protected:
    void paintCell(QPainter& p, const QRectF& r, bool on) override {
        if (on) {
            const QPainterPath shape = roundedRect(r, 6);
            paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.12f), 1, QPointF(0, 0.5));
            p.fillPath(shape, Palette::selectedFill().in(this));
        }
        p.setFont(uiFont(kPoints, on ? QFont::DemiBold : QFont::Normal));
        p.setPen(Palette::primaryInk().in(this, on ? 1.0 : 0.65));
        p.drawText(r, Qt::AlignCenter,
                   QFontMetricsF(p.font()).elidedText(label(), Qt::ElideRight, r.width()));
    }
};

} // namespace

ChoiceBar::ChoiceBar(const QStringList& labels, Binding<int> selection, QWidget* parent)
    : ChoiceGroup(std::move(selection), int(labels.size()), parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(this, i, labels[i]);
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        segment->setMinimumWidth(segment->sizeHint().width() / 2);
        addCell(segment);
        row->addWidget(segment, 1);
    }
}

QSize ChoiceBar::sizeHint() const {
    return gridHint(2, 2);
}

void ChoiceBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, rect(), 8, Palette::wellFill().in(this), Qt::transparent);
}

} // namespace vx
