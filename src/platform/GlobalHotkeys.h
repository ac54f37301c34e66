#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace vx {

// A key position and modifier bits (see KeyPositions.h).
struct HotkeyCombo {
    int keyCode = 0;
    int modifiers = 0;
    friend bool operator==(const HotkeyCombo&, const HotkeyCombo&) = default;
};

enum class GrabResult {
    grabbed,
    heldByAnotherProgram, // another client (often the window manager) owns the combination
    unknownKey,           // no physical key at that position, or modifier bits we cannot express
    unavailable,          // no keyboard service (no display, or the connection failed)
};

QString grabResultText(GrabResult result);

// System-wide hot keys: combinations that reach this program whichever window has the focus.
// Lives on the main thread; `pressed` arrives there, once per press however long the key is held.
class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    using GrabAnswer = std::function<void(GrabResult)>;
    using QObject::QObject;
    // Asks for a grab. Only the window server knows whether another program holds the combination,
    // so `answer` runs on the main thread once it has said: during this call for a service that
    // knows at once, otherwise on a later turn of the event loop. Answers come in the order asked.
    // Grabbing a combination this service already holds keeps one grab.
    virtual void grab(HotkeyCombo combo, GrabAnswer answer) = 0;
    // Releases every grab, including those asked for and not answered yet.
    virtual void ungrabAll() = 0;

Q_SIGNALS:
    void pressed(vx::HotkeyCombo combo);
};

} // namespace vx

Q_DECLARE_METATYPE(vx::HotkeyCombo)
