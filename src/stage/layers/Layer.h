#pragma once
#include <functional>
#include "stage/layers/Animation.h"
#include "stage/layers/LayerPainting.h"
#include "stage/layers/LayerProperty.h"
#include "stage/layers/LayerValue.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace vx {

class Clock;
class TransactionCompletion;

// How a contents image fills the layer's bounds.
enum class ContentsGravity { resize, resizeAspect, resizeAspectFill, center };

using LayerValues = std::array<LayerValue, kLayerPropertyCount>;

// One node of a layer tree, main thread only. Geometry is in points with the origin at the
// bottom left and y pointing up. Each animatable property has a model value (what was last set)
// and a presented value (the model with the running animations applied at the clock's time).
// The root's clock drives every animation in its tree; a layer outside a tree with a clock shows
// its model values and its explicit animations start when it joins one.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    using Ptr = std::shared_ptr<Layer>;
    static Ptr make();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // --- tree
    void addSublayer(const Ptr& layer);
    void insertSublayer(const Ptr& layer, std::size_t index);
    void removeFromSuperlayer();
    const std::vector<Ptr>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }

    // --- time: set on the root of a tree
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;

    // --- geometry
    QRectF bounds() const { return get<QRectF>(LayerProperty::bounds); }
    void setBounds(const QRectF& r) { set(LayerProperty::bounds, r); }
    QPointF position() const { return get<QPointF>(LayerProperty::position); }
    void setPosition(const QPointF& p) { set(LayerProperty::position, p); }
    QPointF anchorPoint() const { return anchor_; }
    void setAnchorPoint(const QPointF& a);
    // The rectangle in the superlayer's coordinates, ignoring the transform.
    QRectF frame() const;
    void setFrame(const QRectF& r);
    QMatrix4x4 transform() const { return get<QMatrix4x4>(LayerProperty::transform); }
    void setTransform(const QMatrix4x4& m) { set(LayerProperty::transform, m); }
    QMatrix4x4 sublayerTransform() const { return get<QMatrix4x4>(LayerProperty::sublayerTransform); }
    void setSublayerTransform(const QMatrix4x4& m) { set(LayerProperty::sublayerTransform, m); }
    double zPosition() const { return get<double>(LayerProperty::zPosition); }
    void setZPosition(double z) { set(LayerProperty::zPosition, z); }

    // --- look
    double opacity() const { return get<double>(LayerProperty::opacity); }
    void setOpacity(double o) { set(LayerProperty::opacity, o); }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    QColor backgroundColor() const { return get<QColor>(LayerProperty::backgroundColor); }
    void setBackgroundColor(const QColor& c) { set(LayerProperty::backgroundColor, c); }
    double cornerRadius() const { return get<double>(LayerProperty::cornerRadius); }
    void setCornerRadius(double r) { set(LayerProperty::cornerRadius, r); }
    double borderWidth() const { return get<double>(LayerProperty::borderWidth); }
    void setBorderWidth(double w) { set(LayerProperty::borderWidth, w); }
    QColor borderColor() const { return get<QColor>(LayerProperty::borderColor); }
    void setBorderColor(const QColor& c) { set(LayerProperty::borderColor, c); }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool on);
    // A layer that is not double-sided is not drawn while its back faces the viewer.
    bool isDoubleSided() const { return doubleSided_; }
    void setDoubleSided(bool on);
    // With group opacity the layer and its sublayers fade as one picture.
    bool allowsGroupOpacity() const { return groupOpacity_; }
    void setAllowsGroupOpacity(bool on);

    QColor shadowColor() const { return get<QColor>(LayerProperty::shadowColor); }
    void setShadowColor(const QColor& c) { set(LayerProperty::shadowColor, c); }
    double shadowOpacity() const { return get<double>(LayerProperty::shadowOpacity); }
    void setShadowOpacity(double o) { set(LayerProperty::shadowOpacity, o); }
    double shadowRadius() const { return get<double>(LayerProperty::shadowRadius); }
    void setShadowRadius(double r) { set(LayerProperty::shadowRadius, r); }
    QPointF shadowOffset() const { return get<QPointF>(LayerProperty::shadowOffset); }
    void setShadowOffset(const QPointF& o) { set(LayerProperty::shadowOffset, o); }

    // The contents image; a null image means none. Images are shared, never copied.
    const QImage& contents() const { return contents_; }
    void setContents(const QImage& image);
    // The contents with a copy already reduced to the size a view shows them at (`shownPixels`),
    // made where the picture was made, while it is still in that thread's cache: a view showing
    // the contents at that size draws the copy instead of reducing them again. Contents set
    // without a copy have none.
    void setContents(const QImage& image, const QImage& shownCopy);
    const QImage& shownCopy() const { return shownCopy_; }
    // The box in device pixels a view shows the contents in, told by that view for producers
    // that make the copy; empty while unknown. Not a change of the layer's look.
    QSize shownPixels() const { return shownPixels_; }
    void setShownPixels(QSize pixels) { shownPixels_ = pixels; }
    ContentsGravity contentsGravity() const { return gravity_; }
    void setContentsGravity(ContentsGravity g);

    // The mask's alpha (for a shape layer: its path, with its fill rule) limits what shows. The
    // mask lies in this layer's coordinates.
    const Ptr& mask() const { return mask_; }
    void setMask(Ptr mask);

    // A Gaussian blur of the layer's picture, radius "filters.blur.inputRadius" in points.
    bool hasBlurFilter() const { return blurFilter_; }
    void setBlurFilter(bool on);
    double blurRadius() const { return get<double>(LayerProperty::blurRadius); }
    void setBlurRadius(double r) { set(LayerProperty::blurRadius, r); }

    // --- explicit animations; a new animation under an existing key replaces the old one
    void addAnimation(const Animation& animation, const QString& key);
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    bool hasAnimation(const QString& key) const;
    std::vector<QString> animationKeys() const;
    const Animation* animation(const QString& key) const;

    // --- presentation
    LayerValues presentedValues(double now) const;
    LayerValue presentedValue(LayerProperty p) const;
    template <class T> T presented(LayerProperty p) const { return std::get<T>(presentedValue(p)); }

    // --- change tracking: grows with every change in this layer or below it
    std::uint64_t treeVersion() const { return treeVersion_; }
    // Whether an animation in this subtree may show something different at `now` than at `since`.
    bool animatesBetween(double since, double now) const;
    // Called after each change in this layer's tree (set on a root): whoever shows the tree
    // draws on change instead of polling.
    void setTreeObserver(std::function<void()> observer) { treeObserver_ = std::move(observer); }

    // Generic model access for animatable properties.
    const LayerValue& value(LayerProperty p) const { return model_[std::size_t(p)]; }
    void setValue(LayerProperty p, LayerValue v) { set(p, std::move(v)); }

protected:
    Layer();
    template <class T> T get(LayerProperty p) const { return std::get<T>(model_[std::size_t(p)]); }
    void set(LayerProperty p, LayerValue v);
    // A change of what the layer itself draws that no property records.
    void contentChanged();
    // Stores a plain (not animatable) setting and reports the change when there is one.
    template <class T> void assign(T& field, const T& value, bool content = true) {
        if (field == value) return;
        field = value;
        content ? contentChanged() : placementChanged();
    }
    // Draws what a subclass adds between the background and the sublayers, in layer
    // coordinates (y up) with the presented values.
    virtual void drawContent(QPainter&, const LayerValues&) const {}
    // Whether the subclass draws anything of its own.
    virtual bool hasOwnContent() const { return false; }

private:
    friend class Compositor;
    struct Running;
    struct RasterCache {
        QImage image;
        std::uint64_t version = ~std::uint64_t(0);
        double scale = 0;
        QRectF region;
    };

    void placementChanged();
    void bump(bool content);
    // Whether one of its animations changes what the layer itself draws.
    bool animatesOwnContent() const;
    void startPending(const std::shared_ptr<Clock>& clock);
    void schedule(Running& r, const std::shared_ptr<Clock>& clock);
    void animationEnded(std::uint64_t id);
    void dropRunning(std::size_t index, bool later);

    Layer* superlayer_ = nullptr;
    std::vector<Ptr> sublayers_;
    std::shared_ptr<Clock> clock_;
    QString name_;
    LayerValues model_;
    QPointF anchor_{0.5, 0.5};
    bool hidden_ = false;
    bool masksToBounds_ = false;
    bool doubleSided_ = true;
    bool groupOpacity_ = false;
    bool blurFilter_ = false;
    QImage contents_;
    QImage shownCopy_;
    QSize shownPixels_;
    ContentsGravity gravity_ = ContentsGravity::resize;
    Ptr mask_;
    std::vector<Running> running_;
    std::uint64_t nextAnimationId_ = 1;
    std::uint64_t treeVersion_ = 1;
    std::uint64_t rasterVersion_ = 1;
    mutable RasterCache cache_;
    mutable ScaledContents scaledContents_;
    std::function<void()> treeObserver_;
};

} // namespace vx
