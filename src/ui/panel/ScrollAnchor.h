#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace vx {

// Keeps one widget of a scroll area's content where it stands in the viewport while the content
// above it grows or shrinks (a source row coming or going), until the pointer leaves the viewport
// or the widget hides: what a click changes above the control under the pointer moves nothing
// under the pointer. Room the scrolling lacks is added below the content while the hold lasts.
class ScrollAnchor : public QObject {
    Q_OBJECT
public:
    explicit ScrollAnchor(QScrollArea* area);

    void hold(QWidget* widget);
    void release();
    QWidget* held() const { return held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentY() const; // the held widget's top in the content
    void watch(bool on);
    void keepSoon();
    void keep();
    QScrollArea* area_;
    QWidget* viewport_;
    QPointer<QWidget> content_;
    QPointer<QWidget> held_;
    QList<QPointer<QWidget>> watched_; // the held widget and its parents inside the content
    int viewportY_ = 0;                // where the held widget's top stays
    int minimumHeight_ = -1;           // the content's own, while room is added below
    bool keepPending_ = false;
};

} // namespace vx
