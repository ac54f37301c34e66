#include "controls/Typography.h"

#include <QGuiApplication>
#include <QScreen>

namespace vx {

const QStringList& interfaceFontFamilies() {
    static const QStringList families{QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")};
    return families;
}

QFont uiFont(double points, QFont::Weight weight) {
    QFont f;
    f.setFamilies(interfaceFontFamilies());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(points * 72.0 / dpi);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace vx
