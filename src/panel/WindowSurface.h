#pragma once
#include <QWidget>

namespace vx {

// The background every window of the program is painted on: `windowBackground` for the
// appearance in effect.
class WindowSurface : public QWidget {
    Q_OBJECT
public:
    explicit WindowSurface(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vx
