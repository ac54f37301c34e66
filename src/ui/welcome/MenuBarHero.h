#pragma once
#include "ui/welcome/HeroParts.h"

namespace vx {

// The top of a desktop with the program's tray icon and its open menu. The menu's choice moves
// on every 2.2 s and the miniature of the stage beside it shows what is chosen.
class MenuBarHero : public Hero {
    Q_OBJECT
public:
    explicit MenuBarHero(QWidget* parent = nullptr);

    struct Item {
        QString symbol;
        QString name;
    };
    static const QList<Item>& items();
    int picked() const { return picked_; }
    // One firing of the 2.2 s tick.
    void tick();
    static constexpr double kTick = 2.2;

protected:
    void paintContent(QPainter& p, const QRectF& card) override;
    void restart() override;
    bool animating() const override { return turn_.running(); }

private:
    void paintMenuBar(QPainter& p, const QRectF& card);
    void paintMenu(QPainter& p, const QRectF& card);
    int picked_ = 0;
    int previous_ = 0;
    Tween turn_;
};

// A video call sharing the stage window: the shared picture changes every 2.4 s while the label
// naming the shared window stays the same.
class MeetingHero : public Hero {
    Q_OBJECT
public:
    explicit MeetingHero(QWidget* parent = nullptr);
    int picked() const { return picked_; }
    void tick();
    static constexpr double kTick = 2.4;

protected:
    void paintContent(QPainter& p, const QRectF& card) override;
    void restart() override;
    bool animating() const override { return turn_.running(); }

private:
    int picked_ = 0;
    int previous_ = 0;
    Tween turn_;
};

} // namespace vx
