#pragma once
#include "base/Clock.h"
#include "platform/ColorScheme.h"
#include "platform/ReduceMotion.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace vx {

// What the controls of the program's windows draw and animate with: the appearance, which follows
// the desktop's colour scheme when given one, and the clock and Reduce Motion preference their
// animations read. The composition root makes one and each window carries it (`attach`); a control
// finds it through its window. A widget outside every themed window draws in the light appearance
// and changes without animating.
class Theme : public QObject {
    Q_OBJECT
public:
    Theme(std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion,
          std::shared_ptr<ColorScheme> scheme = nullptr);
    ~Theme() override;

    Appearance appearance() const { return appearance_; }
    // Repaints every window that carries the theme when the appearance changes.
    void setAppearance(Appearance appearance);
    const std::shared_ptr<Clock>& clock() const { return clock_; }
    // True while the desktop asks for animations to be dropped.
    bool reducedMotion() const { return reduceMotion_ && reduceMotion_->isOn(); }

    // `window` and everything inside it draw and animate with this theme from now on.
    void attach(QWidget* window);
    // The theme of the nearest widget around `widget` (itself included) that carries one.
    static Theme* of(const QWidget* widget);
    // The name of the property a themed window carries the theme under.
    static constexpr const char* kProperty = "vxTheme";

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    std::shared_ptr<ColorScheme> scheme_;
    Appearance appearance_ = Appearance::light;
    QList<QPointer<QWidget>> windows_;
};

} // namespace vx
