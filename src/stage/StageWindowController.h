#pragma once
#include "base/Lifetime.h"
#include "platform/Platform.h"
#include "stage/StageView.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace vx {

// The stage window: the one window the presenter shares. It shows the stage picture and never
// closes from its close button; a close request goes to `onCloseRequest` instead.
class StageWindow : public QWidget {
    Q_OBJECT
public:
    // `clock` paces the frames.
    StageWindow(StageView& view, std::shared_ptr<Clock> clock);
    ~StageWindow() override;
    std::function<void()> onCloseRequest;
    // Fires after the window moved or was resized (the controller keeps its panels in place).
    std::function<void()> onGeometryChange;
    std::function<void()> onActivated;
    // One firing of the frame timer, once per display refresh: paints what changed since the last
    // firing (the newest frame wins), else stops the timer.
    void frameTick();
    bool frameTimerRunning() const { return frameTimer_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The camera bubble takes presses, drags, the wheel and pinches over it.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void syncSize();
    // The stage changed: paint, and keep the frame timer going while it moves.
    void frameWanted();
    LayerPoint viewPoint(QPointF windowPoint) const;
    StageView& view_;
    Timer frameTimer_;
    bool painting_ = false;
};

// A label that shortens its one line with an ellipsis.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::TextElideMode mode_;
};

// Owns the stage window and the two windows only the presenter sees: the cover over the stage
// while the presenter's own view is covered, and the note that says the audience sees the idle
// screen. Main thread only; made once and kept while the program runs.
class StageWindowController : public QObject {
    Q_OBJECT
public:
    StageWindowController(Layer::Ptr captureLayer, const Platform& platform, QObject* parent = nullptr);
    ~StageWindowController() override;

    StageView* const view;
    StageWindow* const window;
    std::function<void()> onCloseRequest;
    QWidget* const cover;
    ElidedLabel* const coverTitle;
    ElidedLabel* const coverDetail;
    QWidget* const note;
    ElidedLabel* const noteLabel;
    bool parked = false;
    QSizeF aspect{16, 9};
    QString coverText;

    void show();
    // The covered state, the window's shape and the cover's line; each acts only on a change.
    void setParked(bool on);
    void setAspect(QSizeF value);
    void setCoverText(const QString& text);
    void updateCover();
    void applyAspect();
    void updateNote();
    void placeNote();
    void saveFrame();
    void followStage();
    void orderPanelsAbove();
    bool coverShown() const { return coverShown_; }
    bool noteShown() const { return noteShown_; }

    static constexpr const char* kFrameKey = "VelantrixStage";

private:
    void restoreFrame();
    // Tells the window manager the aspect again: Qt rewrites the size hints on our own changes.
    void hintAspect();
    // Corrects a size the window manager left off the aspect, once a resize has settled.
    void keepAspectAfterResize();
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Defaults> defaults_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    std::shared_ptr<WindowList> windowList_;
    qint64 ownPid_ = 0;
    std::shared_ptr<WindowSharing> sharing_;
    Timer aspectCheck_;
    bool coverShown_ = false;
    bool noteShown_ = false;
    bool pixelsKept_ = false;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
