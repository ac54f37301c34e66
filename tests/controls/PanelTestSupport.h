#pragma once
#include "controls/Motion.h"
#include "controls/Palette.h"
#include "controls/Theme.h"
#include "base/Defaults.h"
#include "platform/sim/SimReduceMotion.h"

#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <QDir>

namespace vx {

// The widget drawn over the window background of its appearance, as a window would show it.
inline QImage regrab(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Palette::windowBackground().in(&w));
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Every panel test draws with a theme of its own: the light appearance on a stepped clock with
// animations on. It keeps its folded flags in a fresh in-memory defaults suite.
class PanelTest : public ::testing::Test {
protected:
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<SimReduceMotion> reduceMotion = std::make_shared<SimReduceMotion>();
    std::shared_ptr<Theme> theme = std::make_shared<Theme>(clock, reduceMotion);
    std::shared_ptr<Defaults> defaults = Defaults::inMemory(QStringLiteral("app.velantrix.Velantrix"));

    // Shows a top-level widget with the test's theme at its preferred size (or `size`) and
    // returns its picture.
    QImage shown(QWidget& w, QSize size = {}) {
        theme->attach(&w);
        w.resize(size.isValid() ? size : w.sizeHint());
        w.show();
        return regrab(w);
    }
    QColor windowColour() const { return Palette::windowBackground().resolve(theme->appearance()); }
    QColor inkOver(double opacity) const {
        QColor ink = Palette::primaryInk().resolve(theme->appearance());
        ink.setAlphaF(float(opacity));
        return ink;
    }
    // `fg` composited over the window background, or over the opaque `bg`.
    QColor over(const QColor& fg) const { return over(fg, windowColour()); }
    static QColor over(const QColor& fg, const QColor& bg) {
        const double a = fg.alphaF();
        return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)),
                                float(fg.greenF() * a + bg.greenF() * (1 - a)),
                                float(fg.blueF() * a + bg.blueF() * (1 - a)));
    }
};

inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3) {
    const bool ok = std::abs(actual.red() - expected.red()) <= tolerance &&
                    std::abs(actual.green() - expected.green()) <= tolerance &&
                    std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << actual.name().toStdString() << ", expected " << expected.name().toStdString();
}

inline QColor pixel(const QImage& img, double x, double y) {
    return img.pixelColor(int(x), int(y));
}

inline QAccessibleInterface* ax(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}
inline QString axValue(QWidget* w) {
    return ax(w)->text(QAccessible::Value);
}
inline QString axName(QWidget* w) {
    return ax(w)->text(QAccessible::Name);
}
inline QString axHelp(QWidget* w) {
    return ax(w)->text(QAccessible::Description);
}

// Where grabbed pictures are written for a person to look at.
inline QString outputFolder() {
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    const QString root = bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin);
    QDir(root).mkpath(QStringLiteral("test-output/panel"));
    return QDir(root).filePath(QStringLiteral("test-output/panel"));
}

} // namespace vx
