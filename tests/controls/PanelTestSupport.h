#pragma once
#include "controls/Motion.h"
#include "controls/Palette.h"
#include "base/Defaults.h"
#include "platform/sim/SimReduceMotion.h"

#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <QDir>

namespace vx {

// Every panel test draws in the light appearance on a stepped clock with animations on, and keeps
// its folded flags in a fresh in-memory defaults suite.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Motion::configure(clock, reduceMotion);
        Palette::setAppearance(Appearance::light);
    }
    void TearDown() override { Motion::configure(nullptr, nullptr); }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<SimReduceMotion> reduceMotion = std::make_shared<SimReduceMotion>();
    std::shared_ptr<Defaults> defaults = Defaults::inMemory(QStringLiteral("app.velantrix.Velantrix"));
};

// The widget drawn over the window background of its appearance, as a window would show it.
inline QImage regrab(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Palette::windowBackground().in(&w));
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Shows a top-level widget at its preferred size (or `size`) and returns its picture.
inline QImage shown(QWidget& w, QSize size = {}) {
    w.resize(size.isValid() ? size : w.sizeHint());
    w.show();
    return regrab(w);
}

inline QColor windowColour() {
    return Palette::windowBackground().resolve(Palette::appearance());
}
inline QColor inkOver(double opacity) {
    QColor ink = Palette::primaryInk().resolve(Palette::appearance());
    ink.setAlphaF(float(opacity));
    return ink;
}

// `fg` composited over the opaque `bg`.
inline QColor over(const QColor& fg, const QColor& bg = windowColour()) {
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)),
                            float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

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
