#pragma once
#include "controls/PlainButton.h"

#include <QRegion>
#include <QWidget>

namespace vx {

class AppModel;
class PreviewLayerHost;
class SamplePicture;
struct PanelContext;

// "Frozen", "Idle" or "On stage".
QString stageStatusText(const AppModel& model);

// What lies over the picture: the out-of-sight message and the status capsule.
class PreviewOverlay : public QWidget, public DecorativeView {
    Q_OBJECT
public:
    PreviewOverlay(PanelContext& context, QWidget* parent);
    bool showsOutOfSight() const;
    bool showsCapsule() const;
    // The capsule's rectangle in the overlay, empty while there is none.
    QRectF capsuleRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Everything the drawing depends on: a new preview picture under the overlay repaints it
    // without drawing it again.
    struct Look {
        QSize size;
        qreal pixelRatio = 1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool outOfSight = false, capsule = false, frozen = false, onStage = false;
        QString title;
        QColor focusRing; // invalid without keyboard focus
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void draw(QPainter& p, const Look& look);

    PanelContext& context_;
    Look drawn_;
    QImage drawing_;
    QRegion drawnParts_; // where the drawing holds anything
};

// A small live copy of the stage, 16:9 with rounded corners. In the tray drop-down, and in the
// controls window while the stage window is out of sight, the card is also the button that brings
// the stage window to the front.
class PreviewCard : public PlainButton {
    Q_OBJECT
public:
    static constexpr double kRadius = 14;

    PreviewCard(PanelContext& context, QWidget* parent = nullptr);
    void refresh();

    // Whether a click brings the stage window forward.
    bool actsAsButton() const { return asButton_; }
    PreviewLayerHost* host() const { return host_; }
    PreviewOverlay* overlay() const { return overlay_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override;
    QString accessibleValue() const override;
    QStringList accessibleActions() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    PanelContext& context_;
    PreviewLayerHost* host_ = nullptr;
    SamplePicture* sample_ = nullptr;
    PreviewOverlay* overlay_;
    bool asButton_ = false;
};

} // namespace vx
