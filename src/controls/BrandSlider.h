#pragma once
#include "controls/AccessibleControl.h"
#include "controls/Binding.h"

#include <QWidget>
#include <functional>

namespace vx {

// The program's own slider: a thin track, the gradient part up to the knob, and a white knob.
// A press or drag anywhere sets the value under the pointer (no snapping); the arrow keys step it
// by a twentieth of the range. It shows no text; it is spoken with its label and its value as a
// percentage (or the text a caller gives).
class BrandSlider : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    BrandSlider(Binding<double> value, double lower, double upper, const QString& label,
                QWidget* parent = nullptr);

    double value() const { return value_.get(); }
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    // Where the value stands in the range, clamped to 0…1 (0 for an empty range).
    double fraction() const;
    // One keyboard or accessibility step in direction +1 or -1, kept inside the range.
    void step(int direction);
    // The knob's left edge for the current value.
    double knobX() const;
    // What is spoken as the value; by default the percentage.
    void setSpokenValue(std::function<QString(double)> spoken) { spoken_ = std::move(spoken); }

    static constexpr double kKnob = 14, kHeight = 18, kTrack = 4;

    QSize sizeHint() const override { return {160, int(kHeight)}; }
    QSize minimumSizeHint() const override { return {int(2 * kKnob), int(kHeight)}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleValue() const override;
    std::optional<double> accessiblePercent() const override;
    void setAccessiblePercent(double percent) override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    // The bound value changed, here or elsewhere.
    void valueShown();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void dragTo(double x);
    void write(double v);
    void announceIfChanged();
    Binding<double> value_;
    double lower_;
    double upper_;
    std::function<QString(double)> spoken_;
    double announced_ = 0;
};

} // namespace vx
