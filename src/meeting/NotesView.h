#pragma once
#include "controls/WindowSurface.h"

#include <functional>

class QPlainTextEdit;

namespace vx {

class InkText;
class NotesState;

// The notes window's content: the scene's name, a reminder that only the presenter sees it, and
// the editor with its placeholder. Every change typed goes to `write`.
class NotesView : public WindowSurface {
    Q_OBJECT
public:
    NotesView(NotesState& state, std::function<void(const QString&)> write, QWidget* parent = nullptr);
    ~NotesView() override;

    QPlainTextEdit* editor() const { return editor_; }
    InkText* heading() const { return heading_; }
    InkText* placeholder() const { return placeholder_; }
    // Shown once the scene is gone.
    InkText* goneNote() const { return goneNote_; }

    static QString placeholderText();
    static QString goneText();

private:
    void showText();
    void showScene();

    NotesState& state_;
    InkText* heading_;
    InkText* goneNote_;
    QPlainTextEdit* editor_;
    InkText* placeholder_;
};

} // namespace vx
