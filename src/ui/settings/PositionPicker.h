#pragma once
#include "controls/Binding.h"
#include "controls/PlainButton.h"
#include "model/StageSettings.h"

#include <functional>
#include <vector>

namespace vx {

// The words that name a place in the pickers' speech and tooltips and in the cards' lines.
QString presenterSpotWords(StageSettings::PresenterSpot spot);
QString nameTagSpotWords(StageSettings::NameTagSpot spot);

// One place on a picker's plate: a circle lit on the brand gradient while its place is chosen,
// taking clicks `slop` points around it so a near miss still counts. Where the hit squares of two
// dots overlap, the point goes to the nearer dot. The picker draws the circle, so that the part of
// the square left to a neighbour never cuts it.
class SpotDot : public PlainButton {
    Q_OBJECT
public:
    SpotDot(double diameter, double slop, std::function<bool()> lit, std::function<void()> choose,
            QWidget* parent = nullptr);

    bool lit() const { return lit_(); }
    // Centres the circle on `centre`, in the parent's coordinates.
    void centreOn(QPointF centre);
    QPointF centre() const { return centre_; }
    double diameter() const { return diameter_; }
    // Whether `point` (in the parent's coordinates) lies in the square this dot takes clicks in.
    bool reaches(QPointF point) const;
    // The circle and its focus ring, on a painter of the parent.
    void paintDot(QPainter& p) const;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override {}
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    double diameter_;
    double slop_;
    QPointF centre_;
    std::function<bool()> lit_;
};

// A miniature of the stage, 84 by 56 points, with one dot per place an element can take.
class SpotPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 84, kHeight = 56;
    const std::vector<SpotDot*>& dots() const { return dots_; }

protected:
    struct Look {
        double diameter;
        double slop;
        QString spokenPrefix;
        QString tipPrefix;
    };
    SpotPicker(Look look, QWidget* parent);
    // One dot per case of `spots` (named by `words`), lit while the binding holds it.
    template <class E, std::size_t N>
    void addDots(const Binding<E>& spot, const E (&spots)[N], const char* const (&words)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            const E value = spots[i];
            addDot(
                QString::fromLatin1(words[i]), [spot, value] { return spot.get() == value; },
                [spot, value] { spot.set(value); });
        }
        spot.observe(this, [this] { redrawDots(); });
        placeDots();
    }
    // Where each dot's centre lies for the picker's size, in the order the dots were added.
    virtual std::vector<QPointF> centres(QSizeF size) const = 0;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void placeDots();

private:
    // Each dot takes the clicks of its square that no nearer dot's square also holds.
    void shareOverlaps();
    void addDot(const QString& words, std::function<bool()> lit, std::function<void()> choose);
    void redrawDots();
    Look look_;
    std::vector<SpotDot*> dots_;
};

// Where the presenter card sits on the idle screen: the four corners and the bottom centre.
class PresenterSpotPicker : public SpotPicker {
    Q_OBJECT
public:
    explicit PresenterSpotPicker(Binding<StageSettings::PresenterSpot> spot, QWidget* parent = nullptr);

protected:
    std::vector<QPointF> centres(QSizeF size) const override;
};

// Where the name tag sits on the stage: seven places.
class NameTagSpotPicker : public SpotPicker {
    Q_OBJECT
public:
    explicit NameTagSpotPicker(Binding<StageSettings::NameTagSpot> spot, QWidget* parent = nullptr);

protected:
    std::vector<QPointF> centres(QSizeF size) const override;
};

} // namespace vx
