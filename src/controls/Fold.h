#pragma once
#include "controls/Motion.h"
#include "controls/PlainButton.h"

#include <QObject>
#include <memory>

class QGraphicsOpacityEffect;

namespace vx {

class Defaults;

// The folded state of a section or option card, kept in the user defaults under a key the owner
// gives whole (missing means open), so every view bound to the same key shows the same state and
// a folded section stays folded across launches. A change folds the content with a fade and turns
// the chevron, eased over 0.18 s (at once while Reduce Motion is on).
class Fold : public QObject {
    Q_OBJECT
public:
    Fold(std::shared_ptr<Defaults> defaults, QString key, QWidget* content, QObject* parent = nullptr);

    bool closed() const { return closed_; }
    // Writes the opposite state; the content folds or unfolds from the stored change.
    void toggle();
    // 0 while closed, 1 while open, in between while folding (the chevron's quarter turn).
    double openness() const { return openness_; }

Q_SIGNALS:
    // Every step of a fold, and the change of the flag itself.
    void changed();
    // The folded flag changed (before the animation runs).
    void closedChanged();

private:
    void sync();
    std::shared_ptr<Defaults> defaults_;
    QString key_;
    QWidget* content_;
    QGraphicsOpacityEffect* fade_;
    bool closed_ = false;
    double openness_ = 1.0;
    ControlAnimation animation_;
};

// The chevron of a foldable header: "chevron.right" in ink at 45 %, turned down as it opens.
class FoldChevron : public QWidget {
    Q_OBJECT
public:
    FoldChevron(const Fold* fold, double points, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const Fold* fold_;
    double points_;
};

// The header button of a foldable block: its row of child views (all part of the button's hit
// area) and a click that folds or unfolds. Spoken as a button with the value the owner gives.
class FoldHeader : public PlainButton {
    Q_OBJECT
public:
    FoldHeader(Fold* fold, QWidget* parent = nullptr);
    // Adds a view to the row; it takes no clicks of its own.
    void addView(QWidget* view, int stretch = 0);
    void addSpacing(int points);
    void addStretch();

    void setAccessibleValueFunction(std::function<QString()> value) { value_ = std::move(value); }

    QString accessibleValue() const override { return value_ ? value_() : QString(); }
    void addAccessibleState(QAccessible::State& state) const override;
    // The header is one button; its title, badge and summary are spoken through its name and value.
    bool accessibleChildrenIgnored() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Fold* fold_;
    std::function<QString()> value_;
};

} // namespace vx
