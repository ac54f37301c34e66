#pragma once
#include "ui/welcome/HeroParts.h"

namespace vx {

// A picture whose choice moves on to the next of `count` at every tick, eased over `turnSeconds`.
class CyclingHero : public Hero {
    Q_OBJECT
public:
    int picked() const { return picked_; }
    // One firing of the tick.
    void tick();

protected:
    CyclingHero(int count, double interval, double turnSeconds, QWidget* parent);
    void restart() override;
    // The chosen picture in a miniature window at `topLeft`, cross-faded from the previous choice
    // while the turn runs: the new one over the old, or, `stacked`, every choice in its order.
    void paintChoice(QPainter& p, const MiniWindow& window, QPointF topLeft, bool stacked = false);
    int picked_ = 0;
    int previous_ = 0;
    Tween turn_;

private:
    int count_;
    double turnSeconds_;
};

// The top of a desktop with the program's tray icon and its open menu. The menu's choice moves
// on every 2.2 s and the miniature of the stage beside it shows what is chosen.
class MenuBarHero : public CyclingHero {
    Q_OBJECT
public:
    explicit MenuBarHero(QWidget* parent = nullptr);

    struct Item {
        QString symbol;
        QString name;
    };
    static const QList<Item>& items();
    static constexpr double kTick = 2.2;
    QRegion movingRegion() const override;
    // Where the ring around the tray icon, the stage miniature and the menu's rows are drawn.
    QRectF ringRect() const;
    QRectF stageRect() const;
    QRectF rowsRect() const;

protected:
    void paintStill(QPainter& p, const QRectF& card) override;
    void paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) override;

private:
    void paintMenuBar(QPainter& p, const QRectF& card);
    void paintRows(QPainter& p);
    // Measured once: each frame asks for them.
    double rowHeight_;
    QPointF iconCentre_;
    QRectF menu_;
};

// A video call sharing the stage window: the shared picture changes every 2.4 s while the label
// naming the shared window stays the same.
class MeetingHero : public CyclingHero {
    Q_OBJECT
public:
    explicit MeetingHero(QWidget* parent = nullptr);
    static constexpr double kTick = 2.4;
    QRegion movingRegion() const override;
    // Where the shared picture is drawn.
    QRectF stageRect() const;

protected:
    void paintStill(QPainter& p, const QRectF& card) override;
    void paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) override;

private:
    // The share label, which the rows below follow; measured once.
    QRectF chip_;
};

} // namespace vx
