#include "ui/panel/PanelRig.h"
#include "ui/panel/MenuItems.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/ProfileBar.h"
#include "ui/panel/ProfileMenu.h"
#include "scenes/ProfileStore.h"

#include <QMenu>

using namespace vx;
using namespace vx::test;

namespace {

class ProfileBarTest : public PanelRigTest {
protected:
    ProfileBar* bar() { return panel->content()->findChild<ProfileBar*>(); }
    QStringList barMenu() {
        std::unique_ptr<QMenu> menu(bar()->menuButton()->buildMenu());
        return menuItems(*menu);
    }
    void chooseInBar(const QString& title) {
        std::unique_ptr<QMenu> menu(bar()->menuButton()->buildMenu());
        if (QAction* a = menuItem(*menu, title)) a->trigger();
        pump();
    }
    QUuid idOf(const QString& name) {
        for (const auto& p : model().profiles().profiles())
            if (p.name == name) return p.id;
        return {};
    }
};

TEST_F(ProfileBarTest, OneProfileHasNoBarButTheMoreMenuStillOffersIt) {
    bool managed = false;
    PanelHooks hooks;
    hooks.openSettings = [&] { managed = true; };
    open(true, hooks);
    ASSERT_TRUE(bar());
    EXPECT_FALSE(bar()->isVisible());

    std::unique_ptr<QMenu> more(panel->header()->buildMoreMenu());
    // Second in the More menu.
    QMenu* sub = more->actions()[1]->menu();
    ASSERT_TRUE(sub);
    EXPECT_EQ(more->actions()[1]->text(), "Profile: Default");
    EXPECT_EQ(menuItems(*sub), QStringList({"✓Default", "-", "Manage Profiles…"}));
    sub->actions().last()->trigger();
    EXPECT_TRUE(managed);
}

TEST_F(ProfileBarTest, ASecondProfileBringsTheBarAndItsMenuSwitches) {
    open();
    model().addProfile("Sales & Co", false);
    pump();
    ASSERT_TRUE(bar()->isVisible());
    // The new profile is the active one.
    EXPECT_EQ(bar()->menuButton()->name(), "Sales & Co");
    EXPECT_EQ(axName(bar()->menuButton()), "Demo profile: Sales & Co");
    // Without a settings window to open, managing shows disabled.
    EXPECT_EQ(barMenu(), QStringList({"Default", "✓Sales && Co", "-", "Manage Profiles…"}));
    {
        std::unique_ptr<QMenu> menu(bar()->menuButton()->buildMenu());
        EXPECT_FALSE(menu->actions().last()->isEnabled());
    }
    // It stands first in the top block, above the preview.
    EXPECT_LT(bar()->geometry().bottom(), panel->content()->previewCard()->geometry().top());

    chooseInBar("Default");
    EXPECT_EQ(model().profiles().activeID(), idOf("Default"));
    EXPECT_EQ(bar()->menuButton()->name(), "Default");
    EXPECT_EQ(barMenu().first(), "✓Default");

    // A rename of the active profile shows at once.
    model().profiles().rename(idOf("Default"), "Keynote");
    EXPECT_EQ(axName(bar()->menuButton()), "Demo profile: Keynote");

    // Deleting down to one profile takes the bar away.
    model().deleteProfile(idOf("Sales & Co"));
    pump();
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(ProfileBarTest, ALongNameKeepsToOneLine) {
    model().addProfile("Short", false);
    open();
    const int height = bar()->height();
    model().profiles().rename(model().profiles().activeID(),
                              "A profile name far longer than the bar could ever show on one line");
    pump();
    EXPECT_EQ(bar()->height(), height);
    EXPECT_LE(bar()->menuButton()->geometry().right(), bar()->width() - 12);

    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QImage img =
            grabPanel(appearance == Appearance::dark ? "profile-bar-dark.png" : "profile-bar-light.png");
        const qreal dpr = panel->devicePixelRatioF();
        const QColor window = Palette::windowBackground().resolve(appearance);
        const QRect r(bar()->mapTo(panel.get(), QPoint(0, 0)), bar()->size());
        // The bar's card, then the capsule's well just inside its trailing end.
        EXPECT_TRUE(near(img.pixelColor(QPoint(r.left() + 4, r.center().y()) * dpr),
                         over(Palette::cardFill().resolve(appearance), window), 6));
        const QRect b(bar()->menuButton()->mapTo(panel.get(), QPoint(0, 0)), bar()->menuButton()->size());
        const QColor card = over(Palette::cardFill().resolve(appearance), window);
        EXPECT_TRUE(near(img.pixelColor(QPoint(b.right() - 4, b.center().y()) * dpr),
                         over(Palette::wellFill().resolve(appearance), card), 6));
        // The symbol in the brand colour.
        const QColor symbol = img.pixelColor(QPoint(r.left() + 12 + 7, r.center().y()) * dpr);
        EXPECT_GT(symbol.red(), 180) << symbol.name().toStdString();
    }
}

TEST_F(ProfileBarTest, TheSampleModelHasNoBar) {
    rig = std::make_unique<ModelRig>(QStringList{"velantrix"}, AppModel::Kind::sample);
    open();
    EXPECT_FALSE(panel->content()->findChild<ProfileBar*>());
}

} // namespace
