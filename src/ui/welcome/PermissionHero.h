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

protected:
    void paintContent(QPainter& p, const QRectF& card) override;
    bool animating() const override { return change_.running(); }

private:
    static double appRowHeight();
    static double ownRowHeight();
    void paintAppRow(QPainter& p, QPointF topLeft, double width, const QString& symbol, const QColor& color,
                     const QString& name, bool on);
    void paintOwnRow(QPainter& p, QPointF topLeft, double width);
    bool allowed_;
    Tween change_;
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

protected:
    void paintContent(QPainter& p, const QRectF& card) override;
    void restart() override;
    bool animating() const override { return stepTween_.running() || change_.running(); }

private:
    QStringList keys_;
    QString caption_;
    bool done_;
    int step_ = 0;
    QList<bool> wasLit_;
    Tween stepTween_;
    Tween change_;
};

} // namespace vx
