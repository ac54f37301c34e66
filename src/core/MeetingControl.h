#pragma once
#include "base/Lifetime.h"
#include "meeting/MeetingWatcher.h"
#include "meeting/NotesWindow.h"
#include "model/StageSettings.h"

#include <memory>

namespace vx {

class Defaults;
class SceneStore;
struct StageScene;

// The meeting aids in the stage model: the meeting watcher with its tip, which may offer to put the
// stage window first in the share list, and the presenter-notes window, which follows the scenes
// and saves what is typed into them. Main thread only.
class MeetingControl {
public:
    // What the meeting aids need of the model.
    class Host {
    public:
        virtual bool isRecording() const = 0;
        virtual void bringStageForward() = 0;

    protected:
        ~Host() = default;
    };

    // `standardDefaults` keeps the notes window's frame.
    MeetingControl(Host& host, const Platform& platform, StageSettings& settings, SceneStore& scenes,
                   std::shared_ptr<Defaults> standardDefaults);
    ~MeetingControl();

    // Gives the watcher its condition and its action and starts it; connects the notes window.
    void start();
    // The tip is offered only while it is switched on, captions are off and nothing is recorded.
    bool promptAllowed() const;
    // The scene with that id gets the text as its notes (none for an empty text).
    void saveSceneNotes(const QUuid& sceneID, const QString& text);
    void sceneApplied(const StageScene& scene);

    MeetingWatcher& watcher() { return watcher_; }
    NotesWindow& notes() { return notes_; }

private:
    void scenesChanged();

    Host& host_;
    StageSettings& settings_;
    SceneStore& scenes_;
    MeetingWatcher watcher_;
    NotesWindow notes_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
