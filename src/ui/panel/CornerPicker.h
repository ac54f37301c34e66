#pragma once
#include "controls/Binding.h"
#include "controls/ChoiceButton.h"
#include "model/StageSettings.h"

namespace vx {

// One dot of the corner picker: a 14-point circle, lit on the brand gradient while the bound
// corner is its own, taking clicks 4 points around it.
class CornerDot : public ChoiceButton {
    Q_OBJECT
public:
    static constexpr int kDot = 14, kSlop = 4, kSide = kDot + 2 * kSlop;

    CornerDot(StageSettings::Corner corner, const QString& name, Binding<StageSettings::Corner> binding,
              QWidget* parent = nullptr);

    StageSettings::Corner corner() const { return corner_; }
    bool lit() const { return chosen(); }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StageSettings::Corner corner_;
};

// The small map of the stage in the camera card: a dot in each corner and one in the middle,
// the lit one where the camera sits; a click moves the camera there. A position dragged on the
// stage (the custom corner) lights none.
class CornerPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 84, kHeight = 56, kInset = 6;

    explicit CornerPicker(Binding<StageSettings::Corner> corner, QWidget* parent = nullptr);

    const QList<CornerDot*>& dots() const { return dots_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<CornerDot*> dots_;
};

} // namespace vx
