#include "controls/PanelTestSupport.h"
#include "controls/SymbolIcon.h"
#include "controls/TransitionPicker.h"

#include <QSvgRenderer>

namespace vx {

TEST(SymbolIcon, EveryNameInTheTableHasAValidDrawing) {
    const QStringList names = SymbolIcon::names();
    ASSERT_GE(names.size(), 90);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto file = SymbolIcon::file(name);
        ASSERT_TRUE(file);
        EXPECT_TRUE(QSvgRenderer(*file).isValid());
    }
}

TEST(SymbolIcon, SymbolsTheControlsAndPanelDrawAreInTheTable) {
    QStringList needed{"chevron.right",
                       "movieclapper.fill",
                       "eye.slash",
                       "gearshape",
                       "power",
                       "ellipsis",
                       "display",
                       "macwindow",
                       "pin.fill",
                       "timer",
                       "eraser",
                       "person.crop.circle.fill",
                       "captions.bubble.fill",
                       "command",
                       "bell.slash.fill",
                       "scribble.variable"};
    for (auto t : allCases<StageSettingsTypes::Transition>())
        needed << TransitionPicker::symbol(t);
    for (const QString& name : needed)
        EXPECT_TRUE(SymbolIcon::file(name)) << name.toStdString();
}

TEST(SymbolIcon, DrawsInTheColourAskedForAndNothingForAnUnknownName) {
    const QColor amber = Palette::brandAmber();
    const QImage img = SymbolIcon::pixmap("stop.fill", 24, amber).toImage();
    ASSERT_EQ(img.size(), QSize(24, 24));
    // The middle of a filled square is solid amber; a corner stays clear.
    EXPECT_TRUE(near(img.pixelColor(12, 12), amber, 1));
    EXPECT_EQ(img.pixelColor(12, 12).alpha(), 255);
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);

    const QImage sharp = SymbolIcon::pixmap("stop.fill", 24, amber, 2.0).toImage();
    EXPECT_EQ(sharp.size(), QSize(48, 48)) << "drawn at the screen's pixel ratio";

    EXPECT_TRUE(SymbolIcon::pixmap("no.such.symbol", 24, amber).isNull());
    EXPECT_TRUE(SymbolIcon::icon("no.such.symbol", amber).isNull());
    EXPECT_FALSE(SymbolIcon::icon("timer", amber).isNull());
}

} // namespace vx
