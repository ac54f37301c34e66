#include "ui/panel/EffectsSection.h"

#include "controls/SectionTitle.h"
#include "ui/panel/EffectOptions.h"
#include "ui/panel/EffectTiles.h"
#include "ui/panel/PrivacySection.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vx {

EffectsSection::EffectsSection(PanelContext& context, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(new SectionTitle(QStringLiteral("On top of the stage"), this));
    tiles_ = new EffectTiles(context, kColumns, this);
    column->addWidget(tiles_);
    options_ = new EffectOptions(context, this);
    column->addWidget(options_);
    // The privacy guard's card is the last of the effects.
    column->addWidget(new PrivacySection(context, this));
    connect(tiles_, &EffectTiles::lookChanged, this, qOverload<>(&QWidget::update));
}

void EffectsSection::paintEvent(QPaintEvent* e) {
    // Behind the tiles, with the gap under the grid to fall into.
    QPainter p(this);
    paintTileShadows(p, *tiles_, *this, e->rect());
}

} // namespace vx
