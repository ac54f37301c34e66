#pragma once
#include "controls/AccessibleControl.h"
#include "controls/PlainButton.h"

#include <QWidget>

namespace vx {

struct PanelContext;

// A symbol painted with the brand gradient.
class GradientSymbol : public QWidget, public DecorativeView {
    Q_OBJECT
public:
    GradientSymbol(const QString& symbol, double points, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double points_;
};

// The panel's call to action: a title in `onBrand` on a brand-gradient capsule.
class BrandCapsuleButton : public PlainButton {
    Q_OBJECT
public:
    BrandCapsuleButton(const QString& title, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
};

// What the panel shows instead of its content while the stage may not read the screen.
class AccessPrompt : public QWidget {
    Q_OBJECT
public:
    explicit AccessPrompt(PanelContext& context, QWidget* parent = nullptr);
    BrandCapsuleButton* button() const { return button_; }

private:
    BrandCapsuleButton* button_;
};

} // namespace vx
