#pragma once
#include "ui/welcome/HeroParts.h"

#include <QStringList>

namespace vx {

// The screen-recording settings with the program's row: amber with a nudging arrow until access
// is allowed, then green with "Allowed" and a check mark.
class PermissionHero : public Hero {
    Q_OBJECT
public:
    explicit PermissionHero(bool allowed, QWidget* parent = nullptr);
    bool allowed() const { return allowed_; }
    // Animated with a spring when it changes.
    void setAllowed(bool allowed);
    static QString label(bool allowed);
    QRegion movingRegion() const override;
    // The program's row, inside its 3-point margin: what the nudge changes.
    QRectF ownRowRect() const;

protected:
    void paintStill(QPainter& p, const QRectF& card) override;
    // The row's outline and the arrow, which follow the nudge.
    void paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) override;
    bool stillSettled() const override { return !change_.running(); }

private:
    static double appRowHeight();
    static double ownRowHeight();
    // 0 while not allowed, 1 once allowed; a spring between the two.
    double allowedness() const;
    QRectF columnRect() const;
    void paintAppRow(QPainter& p, QPointF topLeft, double width, const QString& symbol, const QColor& color,
                     const QString& name, bool on);
    void paintOwnRow(QPainter& p, const QRectF& row);
    double statusRight(const QRectF& row) const;
    bool allowed_;
    Tween change_;
    QRectF ownRow_; // measured once: each frame asks for it
};

// The key caps of the share-window shortcut pressing down one after another, with a caption;
// once the presenter has done it every key stays lit and the check mark pops in.
class KeycapsHero : public Hero {
    Q_OBJECT
public:
    KeycapsHero(QStringList keys, QString caption, bool done, QWidget* parent = nullptr);
    const QStringList& keys() const { return keys_; }
    bool done() const { return done_; }
    void setDone(bool done);
    int step() const { return step_; }
    bool keyLit(int index) const;
    // One firing of the 0.45 s tick.
    void tick();
    static constexpr double kTick = 0.45;
    QRegion movingRegion() const override;
    // Where the key caps are drawn, with room for their glow, their side and their press.
    QRectF keysRect() const;

protected:
    void paintStill(QPainter& p, const QRectF& card) override;
    // The key caps and the check mark.
    void paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) override;
    void restart() override;

private:
    QRectF badgeRect() const;
    QStringList keys_;
    QString caption_;
    bool done_;
    int step_ = 0;
    QList<bool> wasLit_;
    Tween stepTween_;
    Tween change_;
    // Measured once: each frame asks for them.
    QList<QSizeF> keySizes_;
    double rowWidth_ = 0;
    double contentTop_ = 0;
};

} // namespace vx
