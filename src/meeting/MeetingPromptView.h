#pragma once
#include "controls/GlassSurface.h"

#include <functional>

class QPushButton;

namespace vx {

// The meeting tip's card: what to share and the two buttons.
class MeetingPromptView : public GlassSurface {
    Q_OBJECT
public:
    // `meeting` is the meeting's display name from our own tables, never another program's text.
    MeetingPromptView(const QString& meeting, std::function<void()> putFirst, std::function<void()> dismiss,
                      QWidget* parent = nullptr);

    QPushButton* putFirstButton() const { return putFirst_; }
    QPushButton* dismissButton() const { return dismiss_; }

    static constexpr int kWidth = 360;

private:
    QPushButton* putFirst_;
    QPushButton* dismiss_;
};

} // namespace vx
