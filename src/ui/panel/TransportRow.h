#pragma once
#include "controls/Popover.h"
#include "controls/PlainButton.h"
#include "core/AppModel.h"

#include <QFrame>
#include <functional>

class QVBoxLayout;

namespace vx {

class CountdownButton;
class InkText;
class SaveSceneButton;

// One of the transport row's equal buttons: a symbol and a one-line title on a rounded card,
// drawn on the brand gradient while `active`. The help text is its tooltip and its
// accessibility description.
class TransportButton : public PlainButton {
    Q_OBJECT
public:
    TransportButton(const QString& title, const QString& symbol, const QString& help,
                    std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool active() const { return active_; }
    void setTitle(const QString& title);
    void setActive(bool active);
    void setHelp(const QString& help);
    // Announced as selected (the Off stage button while nothing is on stage).
    void setSelectedTrait(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString symbol_;
    bool active_ = false;
    bool selectedTrait_ = false;
};

// The transport buttons' popover: 300 points wide, padded 14 on every side.
class TransportPopover : public Popover {
    Q_OBJECT
public:
    TransportPopover(AppModel& model, QWidget* anchor, std::function<void()> closed);
    // Removes the content, to be built again.
    void clear();
};

// A popover's heading: 12.5 points semibold in the primary ink.
InkText* popoverHeading(const QString& text, QWidget* parent);

// The row of four equal buttons under the stage preview: Off stage, the countdown, Music and
// Save scene. It follows the model's published changes.
class TransportRow : public QWidget {
    Q_OBJECT
public:
    explicit TransportRow(AppModel& model, QWidget* parent = nullptr);

    TransportButton* offStage() const { return offStage_; }
    CountdownButton* countdown() const { return countdown_; }
    TransportButton* music() const { return music_; }
    SaveSceneButton* saveScene() const { return save_; }

    void refresh();

private:
    AppModel& model_;
    TransportButton* offStage_;
    CountdownButton* countdown_;
    TransportButton* music_;
    SaveSceneButton* save_;
};

} // namespace vx
