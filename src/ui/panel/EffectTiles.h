#pragma once
#include "model/StageAction.h"
#include "ui/panel/PanelHooks.h"

#include <QWidget>
#include <vector>

class QPainter;
class QVBoxLayout;

namespace vx {

class TileButton;

// The grid of the ten effect tiles, the record tile and the privacy tile, `columns` to a row, each
// tile an equal share of its row. The lit tiles' shadows reach past the grid, so its owner paints them
// (paintTileShadows). Shortcut texts come from the shortcut store and follow its changes.
class EffectTiles : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    EffectTiles(PanelContext& context, int columns, QWidget* parent = nullptr);

    const QList<TileButton*>& tiles() const { return tiles_; }
    // The tile titled `title` ("Record" for the record tile, whatever it reads); null when none is.
    TileButton* tile(const QString& title) const;
    // The display text of the shortcut bound to `action`; empty without one.
    QString keys(StageAction action) const;

Q_SIGNALS:
    // A tile's look changed; whoever paints the lit tiles' shadows repaints.
    void lookChanged();

private:
    void build();
    PanelContext& context_;
    int columns_;
    QVBoxLayout* rows_;
    QList<TileButton*> tiles_;
    std::vector<StageAction> actions_; // each tile's shortcut
};

// The brand-coloured shadows under the lit tiles of `tiles`, painted by `on` (an ancestor of the grid).
// Only the shadows that reach `dirty`, the area being repainted.
void paintTileShadows(QPainter& p, const EffectTiles& tiles, const QWidget& on, const QRect& dirty);

} // namespace vx
