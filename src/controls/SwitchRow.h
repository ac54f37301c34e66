#pragma once
#include "controls/Binding.h"
#include "controls/Motion.h"
#include "controls/PlainButton.h"

namespace vx {

// A labelled on/off switch: the whole row is one button that turns the bound value over. The
// knob slides and the track changes fill over 0.14 s (at once while Reduce Motion is on).
class SwitchRow : public Toggleable<PlainButton> {
    Q_OBJECT
public:
    SwitchRow(const QString& label, Binding<bool> isOn, QWidget* parent = nullptr);

    bool isOn() const override { return isOn_.get(); }
    // 0 with the knob at the leading end (off), 1 at the trailing end (on); between while moving.
    double knobPosition() const { return position_; }
    // The switch's track inside the row.
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kTrackWidth = 32, kTrackHeight = 18, kKnob = 14, kSpacing = 8;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    QString label_;
    Binding<bool> isOn_;
    bool shown_;
    double position_;
    ControlAnimation animation_;
};

} // namespace vx
