#pragma once
#include <QObject>
#include <QString>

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
    using QObject::QObject;
    // Grabbing a combination this service already holds keeps one grab.
    virtual GrabResult grab(HotkeyCombo combo) = 0;
    virtual void ungrabAll() = 0;

Q_SIGNALS:
    void pressed(vx::HotkeyCombo combo);
};

} // namespace vx

Q_DECLARE_METATYPE(vx::HotkeyCombo)
