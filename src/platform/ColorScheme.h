#pragma once
#include <QObject>

namespace vx {

// The appearances windows are drawn for. Adaptive colours have a dark and a light variant and may
// have their own high-contrast variants.
enum class Appearance { light, dark, highContrastLight, highContrastDark };

// The desktop's colour scheme. Views resolve their colours against `appearance()` every time they
// draw and repaint when `changed` is emitted.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    ~ColorScheme() override = default;
    virtual Appearance appearance() const = 0;

Q_SIGNALS:
    void changed();
};

// The appearance for the desktop portal's values: color-scheme 1 prefers dark (0, no preference,
// and 2, prefer light, give light); contrast 1 asks for high contrast.
Appearance appearanceFromPortal(uint colorScheme, uint contrast);

// Lower-case name of an appearance ("dark", "highContrastLight", ...), for logs and test output.
const char* appearanceName(Appearance a);

} // namespace vx
