#pragma once
#include "base/Clock.h"
#include "controls/AccessibleControl.h"
#include "ui/welcome/Tween.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QPainterPath>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace vx {

class InkText;
class Theme;

// The system's own named hues that the pictures borrow for app icons, call tiles and buttons.
struct SystemHue {
    static QColor blue();
    static QColor grey();
    static QColor purple();
    static QColor teal();
    static QColor red();
};

// Blends two colours, alpha included: `from` at t = 0, `to` at t = 1.
QColor mixColor(const QColor& from, const QColor& to, double t);
// A colour at `opacity` of its own alpha.
QColor faded(QColor color, double opacity);
QPainterPath ellipse(const QRectF& rect);
void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush);
// The interface font's width and line height of a text.
double textWidth(const QString& text, double points, int weight);
double lineHeight(double points, int weight = QFont::Normal);
// A line of text from `x`, centred on `centreY`; returns its width.
double textAt(QPainter& p, const QString& text, double points, int weight, double x, double centreY,
              const QColor& color);
// A symbol at a font size, its square's left edge at `x`, centred on `centreY`; returns its side.
double symbolAt(QPainter& p, const QString& symbol, double points, double x, double centreY,
                const QColor& color);

// The rounded card every illustration is framed in: a well with a soft shadow, the picture
// clipped to it and a hairline border over it (drawn by Hero).
struct HeroCard {
    static constexpr double kWidth = 400, kHeight = 168, kRadius = 16;
};

// A drawn on/off switch. `on` runs from 0 (off, knob leading) to 1 (on, knob trailing).
struct MockSwitch {
    double on = 0;
    bool muted = false;
    static constexpr double kWidth = 28, kHeight = 16, kKnob = 13;
    QColor trackColor(const QWidget* w) const;
    double knobLeft() const;
    void paint(QPainter& p, QPointF topLeft, const QWidget* w) const;
};

// A miniature application window showing a slide (kind 0), a bar chart (1) or a desktop with
// windows (anything else).
struct MiniWindow {
    enum class Picture { slide, chart, desktop };
    int kind = 0;
    std::optional<QString> title;
    QSizeF size;
    bool highlighted = false;
    bool dark = false;

    static Picture picture(int kind);
    QColor ink(const QWidget* w) const;
    // Where the first dot and the title start inside the window.
    static constexpr double kDotsLeft = 5, kDot = 4, kDotSpacing = 3, kTitleBar = 12;
    static double titleLeft() { return kDotsLeft + 3 * kDot + 2 * kDotSpacing + kDotSpacing + 3; }
    // Its layers, which a fade draws one after the other: the fill, the title, and the marks
    // (title bar, dots, picture and outline).
    enum Layer { fillLayer = 1, titleLayer = 2, marksLayer = 4, allLayers = 7 };
    void paint(QPainter& p, QPointF topLeft, const QWidget* w, int layers = allLayers) const;

private:
    // The picture `kind` names, in the content area.
    void paintPicture(QPainter& p, const QRectF& area, const QColor& inkColor) const;
};

// One key cap. `lit` runs from 0 (up) to 1 (pressed and lit).
struct HeroKey {
    QString label;
    double lit = 0;

    // Ctrl, Alt, Shift and Super: drawn wider, their name low on the left as PC keyboards print it.
    static bool isModifier(const QString& label);
    // The label's size on a plain face: 22 points, or 15 for three characters and more.
    static double plainPoints(const QString& label);
    QSizeF size() const;
    // How far the glow around a lit key reaches.
    static constexpr double kGlowRoom = 16;
    // How far the key is moved down: 2 points when pressed.
    double press() const { return 2 * lit; }
    // The parts a key is drawn from. The glow at full strength, the key's top left `kGlowRoom` in
    // from `topLeft`.
    void paintGlow(QPainter& p, QPointF topLeft) const;
    // The side below the face: the key's shape in black this far down and at this opacity, 3
    // points of a darker shadow up, 1 point pressed.
    double sideDepth() const { return mix(3, 1, lit); }
    double sideOpacity() const { return mix(0.28, 0.10, lit); }
    QPainterPath shape(QPointF topLeft) const;
    // The face up (fill and hairline) or lit (gradient), without its label.
    void paintFace(QPainter& p, QPointF topLeft, const QWidget* w, bool litFace) const;
    // The label, in ink up and on the brand lit.
    void paintLabel(QPainter& p, QPointF topLeft, const QWidget* w) const;
};

// The green check mark that pops in when a step is done, `scale` 0…1 (a spring may overshoot).
void paintDoneBadge(QPainter& p, QPointF topRight, double scale, const QWidget* w);

// A symbol and a short hint on a small rounded plate; the text wraps and the plate grows.
class HintChip : public QWidget {
    Q_OBJECT
public:
    HintChip(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }
    QString text() const;
    void set(const QString& symbol, const QString& text);

    // As wide as the text on one line; narrower, it wraps and grows in height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int chrome() const;
    QString symbol_;
    class SymbolView* icon_;
    InkText* text_;
};

// An illustration of the welcome guide: a HeroCard of 400 by 168 points with room around it for
// its shadow. It ticks while shown and swings its repeating animation unless Reduce Motion is
// on. To assistive technology it is one picture with a fixed label.
//
// It is drawn in two layers so that a moving picture costs little: what stands still is drawn
// once into a cached picture, and each frame repaints only the parts that move, over it.
class Hero : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // The card's shadow (blur 14, 6 down) fits whole inside the widget.
    static constexpr QMarginsF kShadowRoom{22, 16, 22, 28};
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRectF cardRect() const;
    // What the coming frame repaints (widget coordinates); empty while nothing moves.
    virtual QRegion movingRegion() const { return {}; }
    // True while frames are being drawn.
    bool animationRunning() const { return frames_.running(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    bool accessibleChildrenIgnored() const override { return true; }

protected:
    explicit Hero(QWidget* parent);
    // What stands still, inside the card; cached until stillChanged().
    virtual void paintStill(QPainter& p, const QRectF& card) = 0;
    // What moves, over the still picture, clipped to the card. `dirty` is the part being
    // repainted: a part outside it need not be drawn.
    virtual void paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) {
        Q_UNUSED(p);
        Q_UNUSED(card);
        Q_UNUSED(dirty);
    }
    // False while a change moves parts that are otherwise still: they are then drawn every frame.
    virtual bool stillSettled() const { return true; }
    // The still parts look different from now on.
    void stillChanged();
    // A small picture drawn once and kept with the still picture: `paint` fills a transparent
    // picture of `size` points, and it is drawn with its top left at `topLeft`, at `opacity`,
    // moved by `shift` rounded to whole device pixels.
    void drawCached(QPainter& p, const QString& key, QSizeF size, QPointF topLeft,
                    const std::function<void(QPainter&)>& paint, double opacity = 1.0, QPointF shift = {});

    // State back to its start values when the picture comes on screen anew.
    virtual void restart() {}
    // Reduce Motion is on, or the picture is outside every themed window: nothing moves.
    bool stillPicture() const;
    const Theme* theme() const;

    // Calls `tick` every `seconds` while shown.
    void setTick(double seconds, std::function<void()> tick);
    // A value that swings 0 → 1 → 0, `half` seconds each way, while shown; 0 under Reduce Motion.
    void setSwing(double half) { swingHalf_ = half; }
    double swing() const;
    bool swinging() const { return swingStart_ && !stillPicture(); }
    // The shared step of the ticks: unless Reduce Motion is on, `change` and then `tween` over
    // `seconds`; under Reduce Motion nothing changes.
    void heroTick(Tween& tween, double seconds, Tween::Curve curve, const std::function<void()>& change);
    // Repaints what moves, every frame while it does.
    void keepPainting();

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Drops the cached pictures when the appearance or the pixel density changed.
    void checkCacheKey();
    // A transparent picture of `size` points at the widget's pixel density, `paint` drawing into
    // it moved by `within`.
    QPixmap picture(QSizeF size, QPointF within, const std::function<void(QPainter&)>& paint) const;
    std::function<void()> tickFn_;
    double tickSeconds_ = 0;
    std::unique_ptr<Timer> tick_;
    FramePump frames_;
    double swingHalf_ = 0;
    std::optional<double> swingStart_;
    QPainterPath cardShape_;
    QPixmap well_;  // the card's shadow and fill
    QPixmap still_; // the well and what stands still
    struct Part {
        QPixmap picture;
        QPointF within; // where it was drawn within a device pixel
    };
    QHash<QString, Part> parts_;
    std::optional<std::pair<int, double>> cacheKey_; // appearance and pixel ratio
    mutable QPointer<const Theme> theme_;
};

} // namespace vx
