#pragma once
#include "meeting/NotesState.h"

#include <QList>
#include <functional>
#include <memory>

class QWidget;

namespace vx {

class Defaults;
class NotesView;
struct OverlaySupport;

// A scene as the notes window sees it.
struct NotesScene {
    QUuid id;
    QString name;
    std::optional<QString> notes;
};

// The presenter-notes window: a small floating window in the bottom right corner that shows the
// notes of the scene applied last and saves every edit into that scene at once. It takes no
// focus when it comes up, stays above other windows on every workspace, hides when closed, keeps
// its frame across launches and stays out of this program's captures like every window of ours.
// Main thread only.
class NotesWindow {
public:
    // `defaults` keeps the window's frame (the standard suite); `overlays` puts it on every workspace.
    NotesWindow(std::shared_ptr<Defaults> defaults, std::shared_ptr<OverlaySupport> overlays);
    ~NotesWindow();
    NotesWindow(const NotesWindow&) = delete;
    NotesWindow& operator=(const NotesWindow&) = delete;

    NotesState& state() { return state_; }
    // Receives every edit: the scene's id and the whole text.
    std::function<void(const QUuid& sceneID, const QString& text)> onEdit;

    // Shows the scene's notes and brings the window forward without activating it.
    void show(const NotesScene& scene);
    // A scene is being applied: an open window follows it; a closed one opens for a scene with
    // notes that are more than white space.
    void sceneApplied(const NotesScene& scene);
    // The saved scenes now (read them when handling the change, not from the notice): the scene
    // shown takes its stored name and notes, and when it is no longer among them the window says
    // so and takes no more typing instead of dropping it unseen.
    void scenesChanged(const QList<NotesScene>& scenes);
    // What the presenter typed: kept in the window and handed to `onEdit` for the scene shown.
    void edit(const QString& text);

    QWidget* makePanel();
    // The window, made on the first show; null before.
    QWidget* panel() const;
    NotesView* view() const { return view_; }

    // Under this key of the standard suite.
    static constexpr const char* kFrameKey = "VelantrixNotes";

private:
    void placeDefault();
    void saveFrame();

    std::shared_ptr<Defaults> defaults_;
    std::shared_ptr<OverlaySupport> overlays_;
    NotesState state_;
    std::unique_ptr<QWidget> panel_;
    NotesView* view_ = nullptr;
};

} // namespace vx
