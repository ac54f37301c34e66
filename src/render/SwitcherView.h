#pragma once
#include "controls/GlassSurface.h"
#include "controls/PlainButton.h"
#include "model/StageSource.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <functional>

namespace vx {

class SwitcherState;

// One source's column of the switcher: the tap target and, for assistive technology, one button
// named after the source. It draws nothing itself; the switcher draws the whole strip.
class SwitcherTile : public PlainButton {
    Q_OBJECT
public:
    SwitcherTile(StageSource source, bool selected, bool onStage, QWidget* parent);

    const StageSource& source() const { return source_; }
    bool selected() const { return selected_; }
    bool onStage() const { return onStage_; }
    // A display shows its title alone, a window its title and application.
    static bool displayLike(const StageSource& source);

    QString accessibleValue() const override;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    StageSource source_;
    bool selected_;
    bool onStage_;
};

// An application icon ready for a tile of `size` points at `scale` pixels per point: one smaller
// than the tile is scaled up once, smoothly; a larger one is kept and scaled down when drawn.
QImage resizedIcon(const QImage& image, double size, double scale = 1);

// The source switcher: a row of source tiles on a rounded card, one per source matching the
// query, the selected one lit and captioned. It draws whatever its state holds and redraws on
// every change; tapping a tile calls `choose` with its source's id.
class SwitcherView : public GlassSurface {
    Q_OBJECT
public:
    enum class Placement { leading, centre, trailing };

    SwitcherView(SwitcherState& state, std::function<void(const QString&)> choose, bool flat,
                 QWidget* parent = nullptr);
    ~SwitcherView() override;

    // The tiles shown, in order; each is one accessible button.
    QList<SwitcherTile*> tiles() const;
    // Where a caption hangs from tile `index` of `count`.
    static Placement placement(qsizetype index, qsizetype count);
    // The tile proper of the column at `column` (the column adds the caption's room below it).
    QRectF tileRect(const QRectF& column) const;
    // The caption's rectangle under the tile of `column` for a caption `width` points wide.
    QRectF captionRect(const QRectF& column, double width, Placement placement) const;
    // The text shown when nothing matches; empty while something does.
    QString emptyMessage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeTiles();
    void paintTile(QPainter& p, const SwitcherTile& tile) const;
    void paintCaption(QPainter& p, const SwitcherTile& tile) const;
    void paintIcon(QPainter& p, const StageSource& source, const QRectF& frame) const;

    SwitcherState& state_;
    std::function<void(const QString&)> choose_;
    QList<QPointer<SwitcherTile>> tiles_;
};

} // namespace vx
