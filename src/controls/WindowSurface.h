#pragma once
#include "platform/ColorScheme.h"

#include <QPalette>
#include <QWidget>

namespace vx {

// The background every window of the program is painted on: `windowBackground` for the
// appearance in effect.
class WindowSurface : public QWidget {
    Q_OBJECT
public:
    explicit WindowSurface(QWidget* parent = nullptr) : QWidget(parent) {}

    // The palette standard widgets get for an appearance, made from the program's colours.
    static QPalette systemPalette(Appearance appearance);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vx
