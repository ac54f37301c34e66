#pragma once
#include "controls/AccessibleControl.h"
#include "stage/layers/LayerPainting.h"

#include <QPointer>
#include <QRegion>
#include <array>
#include <vector>
#include <QWidget>
#include <functional>
#include <memory>

class QWindow;

namespace vx {

class Clock;
class Compositor;
class Layer;
class Timer;

// Puts a layer that another part of the program keeps filling (the live preview of the stage)
// into the panel, composed by the layer engine, and tells its owner exactly once per change
// whether the window holding it is visible on screen. The layer and the callback are fixed
// when the host is made. Reports alternate, the first is true, and the last one before the host
// goes is false, so an owner counting them is back where it started once every host is gone.
class PreviewLayerHost : public QWidget, public DecorativeView {
    Q_OBJECT
public:
    using LayerPtr = std::shared_ptr<Layer>;
    PreviewLayerHost(LayerPtr layer, std::function<void(bool)> onVisible, std::shared_ptr<Clock> clock,
                     QWidget* parent = nullptr);
    ~PreviewLayerHost() override;

    const LayerPtr& layer() const { return layer_; }
    bool isReportedVisible() const { return visible_; }
    // Corners of the picture are rounded to this radius (the preview card's shape).
    void setCornerRadius(double radius);
    // The picture as last composed for this host.
    QImage picture();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window the host sits in changed: watch the new one only.
    void watchWindow();
    void report();
    // Reports once the event loop is back, after a burst of hide, reparent and show.
    void scheduleReport();
    void fitLayer();
    void tick();
    void placeBands();
    // A band of the picture, which paints itself.
    void paintBand(QWidget* band);
    // What the bands leave: the four corners, painted by the host over what lies beneath.
    QRegion outsideBands() const;
    std::vector<QRect> corners() const;
    bool coversItself() const;
    // Whether the layer is an opaque background under a picture and nothing else.
    bool isPlainPicture() const;
    // That picture at the host's size, reduced once for each new picture.
    QImage plainPicture(QSize pixels);

    LayerPtr layer_;
    std::function<void(bool)> onVisible_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<Compositor> compositor_;
    QPointer<QWindow> watched_;
    std::unique_ptr<Timer> frames_;
    std::array<QWidget*, 3> bands_{};
    bool visible_ = false;
    bool reportPending_ = false;
    double radius_ = 0;
    ScaledContents plain_;
    QImage cornerShape_; // the rounded shape at the host's size in device pixels
    double cornerShapeRadius_ = 0;
    QColor plainBackground_;
    qint64 plainCopy_ = 0; // the producer's copy it was made from, if any
    std::uint64_t plainVersion_ = 0;
};

// The drawn stand-in for the live picture when the panel is drawn for the sample content: a dark
// gradient, a mock document with a bar chart and a presenter badge.
class SamplePicture : public QWidget, public DecorativeView {
    Q_OBJECT
public:
    explicit SamplePicture(QWidget* parent = nullptr);
    void setCornerRadius(double radius) { radius_ = radius; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_ = 0;
};

} // namespace vx
