#include "WelcomeRig.h"

#include "telemetry/Telemetry.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

using namespace vx;
using namespace vx::test;

// Each page as a presenter sees it, light and dark, written out for a person to look at.
TEST_F(WelcomeTest, EveryPageDrawsInBothAppearances) {
    const QString folder = QDir(outputFolder()).filePath("../welcome");
    QDir().mkpath(folder);
    rig->window(rig->editor, "Notes");
    rig->window(rig->mail, "Inbox");
    rig->reload();
    Telemetry telemetry(rig->sim.platform(),
                        Telemetry::Config{.endpoint = "https://checkin.velantrix.test/v1"});
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QString name = appearance == Appearance::dark ? "dark" : "light";
        // The four pages, then the permission page before access is allowed.
        for (int page = 0; page <= kWelcomePageCount; ++page) {
            const bool denied = page == kWelcomePageCount;
            open(denied ? 1 : page, denied ? std::optional(false) : std::nullopt, &telemetry);
            step(0.5); // the tint settles
            const QImage img = view->grab().toImage();
            // Only the meeting page with its consent card may need to scroll.
            if (page != 2)
                EXPECT_FALSE(view->findChild<QScrollArea*>()->verticalScrollBar()->isVisible()) << page;
            EXPECT_EQ(img.size(), QSize(WelcomeView::kWidth, WelcomeView::kHeight) * img.devicePixelRatio());
            img.save(QDir(folder).filePath(denied ? QStringLiteral("welcome-1-denied-%1.png").arg(name)
                                                  : QStringLiteral("welcome-%1-%2.png").arg(page).arg(name)));
            // The footer's plate is the well of the appearance in effect.
            const QColor footer = img.pixelColor(5, img.height() - 5);
            EXPECT_TRUE(near(footer,
                             over(Palette::wellFill().resolve(appearance),
                                  Palette::windowBackground().resolve(appearance)),
                             4))
                << page << name.toStdString();
        }
    }
}
