#pragma once
#include "ui/panel/PanelHooks.h"

#include <QWidget>

namespace vx {

class EffectOptions;
class EffectTiles;

// The control panel's "On top of the stage" section: the grid of effect tiles, then the option card
// of each effect that is on. It keeps no state of its own; every tile and card reads and writes the
// stage settings or the model.
class EffectsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 3, kSpacing = 10;

    explicit EffectsSection(PanelContext& context, QWidget* parent = nullptr);

    EffectTiles* tiles() const { return tiles_; }
    EffectOptions* options() const { return options_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EffectTiles* tiles_;
    EffectOptions* options_;
};

} // namespace vx
