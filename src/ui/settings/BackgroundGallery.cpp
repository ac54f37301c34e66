#include "ui/settings/BackgroundGallery.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "core/AppModel.h"
#include "idle/IdleMedia.h"

#include <QGridLayout>
#include <QPainter>

namespace vx {

BackgroundTile::BackgroundTile(StageSettings& settings, const QString& id, const QString& name,
                               std::function<void()> choose, QWidget* parent)
    : PlainButton(parent), settings_(settings), id_(id) {
    setToolTip(name);
    setAccessibleName(QStringLiteral("Background: ") + name);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [choose = std::move(choose)] { choose(); });
    connect(&settings_, &StageSettings::changed, this, [this](StageSettings::Setting s) {
        if (s == StageSettings::Setting::idleBackgroundName) update();
    });
}

bool BackgroundTile::selected() const {
    return settings_.builtinBackgroundID() == id_;
}

void BackgroundTile::addAccessibleState(QAccessible::State& state) const {
    if (selected()) state.selected = true;
}

int BackgroundTile::heightForWidth(int width) const {
    return int(std::lround(width * 9.0 / 16.0));
}

QSize BackgroundTile::sizeHint() const {
    return {64, heightForWidth(64)};
}

void BackgroundTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The widest 16:9 area the tile holds, centred.
    QSizeF area(width(), width() * 9.0 / 16.0);
    if (area.height() > height()) area = QSizeF(height() * 16.0 / 9.0, height());
    const QRectF r(QPointF((width() - area.width()) / 2, (height() - area.height()) / 2), area);
    const QPainterPath shape = roundedRect(r, 6);
    if (const auto still = settings_.builtinBackgroundStill(id_)) {
        // Scaled to fill: the still's middle, cut to the tile's shape.
        const QSizeF fill = QSizeF(still->size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.save();
        p.setClipPath(shape);
        p.drawImage(QRectF(r.center() - QPointF(fill.width() / 2, fill.height() / 2), fill), *still);
        p.restore();
    } else {
        p.fillPath(shape, Palette::wellFill().in(this));
    }
    if (selected()) {
        const double line = 2.5;
        QPen pen(QBrush(Palette::brandGradient(r, layoutDirection())), line);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(r.adjusted(line / 2, line / 2, -line / 2, -line / 2), 6 - line / 2));
    } else {
        paintCard(p, r, 6, Qt::NoBrush, Palette::hairline().in(this));
    }
    paintFocusRing(p, shape);
}

BackgroundGallery::BackgroundGallery(AppModel& model, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(kSpacing);
    int index = 0;
    for (const auto& background : builtInBackgrounds) {
        const QString id = QString::fromLatin1(background.id);
        auto* tile = new BackgroundTile(
            model.settings(), id, QString::fromLatin1(background.name),
            [&model, id] { model.idleMedia().setBuiltinBackground(id); }, this);
        grid->addWidget(tile, index / kColumns, index % kColumns);
        tiles_ << tile;
        ++index;
    }
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
}

} // namespace vx
