#pragma once
#include <QMetaObject>
#include <functional>
#include <memory>

namespace vx {

class KeyTap;
class Permissions;
struct KeyTapEvent;

// Reports the shortcuts the presenter presses in any application, for the keycaps on stage: each
// fresh key press made with Control, Option or Command held, once however long it is held. Listens
// through the platform's key tap, which leaves every key to the application it was meant for and
// follows the modifier keys itself. Main thread only.
class KeyWatcher {
public:
    KeyWatcher(std::shared_ptr<KeyTap> tap, std::shared_ptr<Permissions> permissions);
    ~KeyWatcher();
    KeyWatcher(const KeyWatcher&) = delete;
    KeyWatcher& operator=(const KeyWatcher&) = delete;

    // True at once while watching. False without access to the keyboard (asks nothing) or when the
    // tap cannot listen. A tap the session refuses later stops the watcher and calls `onRefused`.
    bool start();
    // Stopping a stopped watcher does nothing.
    void stop();
    bool isWatching() const { return static_cast<bool>(connection_); }

    // Asks for access to the keyboard; when that does not grant it at once, opens the settings
    // where it is granted.
    static void requestAccess(Permissions& permissions);

    // Key code (key position) and modifier bits of each reported press.
    std::function<void(int keyCode, int modifiers)> onShortcut;
    // The session refused to let the tap listen after the start answered true; the watcher has
    // stopped and a later start tries again.
    std::function<void()> onRefused;

    // One key press from the tap.
    void handleEvent(const KeyTapEvent& event);

private:
    void disconnectTap();
    void tapRefused();

    std::shared_ptr<KeyTap> tap_;
    std::shared_ptr<Permissions> permissions_;
    QMetaObject::Connection connection_; // the key presses: present while watching
    QMetaObject::Connection refusal_;
};

} // namespace vx
