#pragma once
#include "core/AppModel.h"

#include <QWidget>

namespace vx {

class PillButton;
class PlainButton;

// The offer to put back the last run's setup: what it would bring back, Restore and Dismiss.
// The panel shows it while the model holds a last setup.
class RestoreCard : public QWidget {
    Q_OBJECT
public:
    RestoreCard(AppModel& model, const LastSetup& setup, QWidget* parent = nullptr);

    // The source's title (its application when untitled) and "your camera", joined by " and ".
    static QString summary(const LastSetup& setup);

    PillButton* restoreButton() const { return restore_; }
    PlainButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PillButton* restore_;
    PlainButton* dismiss_;
};

} // namespace vx
