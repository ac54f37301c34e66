#pragma once
#include <QRectF>
#include <QString>
#include <cstdint>

namespace vx {

// The badge over a private window on the presenter's own screen. `number` is a generation: a
// pending fade of an older badge does nothing once it changed. The badge window itself is not
// available in this build; a shown badge is written to the log instead.
class PrivateBadge {
public:
    int number = 0;
    struct Shown {
        QRectF rect;
        std::uint32_t windowID = 0;
        QString text;
    };
    std::optional<Shown> lastShown;
    bool visible = false;

    void show(const QRectF& rect, std::uint32_t windowID, const QString& text);
    void orderOut() { visible = false; }
};

} // namespace vx
