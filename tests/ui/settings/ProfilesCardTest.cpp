#include "CardTestSupport.h"
#include "controls/BrandField.h"
#include "controls/PillButton.h"
#include "scenes/DemoProfile.h"
#include "scenes/ProfileStore.h"
#include "ui/settings/ProfilesCard.h"
#include "ui/settings/SettingsView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace vx::test {

class ProfilesCardTest : public CardTest {
protected:
    ProfileStore& store() { return model().profiles(); }
    ProfilesCard& profilesCard() {
        if (!card) make<ProfilesCard>();
        return static_cast<ProfilesCard&>(*card);
    }
    QStringList names() {
        QStringList out;
        for (const auto& p : store().profiles())
            out << p.name;
        return out;
    }
    QString activeName() { return store().active().name; }
    // The lit row's profile name.
    QString litName() {
        for (const ProfileRow* row : profilesCard().rows())
            if (row->active())
                for (const auto& p : store().profiles())
                    if (p.id == row->id()) return p.name;
        return {};
    }
    void create(const QString& typed, bool duplicate) {
        auto& c = profilesCard();
        duplicate ? c.duplicateButton()->click() : c.newButton()->click();
        if (!typed.isNull()) QTest::keyClicks(c.createPopover()->field(), typed);
        c.createPopover()->confirmButton()->click();
        pump();
    }
};

TEST_F(ProfilesCardTest, RowsListTheProfilesAndDeleteNeedsTwo) {
    auto& c = profilesCard();
    ASSERT_EQ(c.rows().size(), 1);
    EXPECT_EQ(c.rows()[0]->deleteButton(), nullptr);
    EXPECT_EQ(axName(c.rows()[0]->mainButton()), "Profile Default, active");
    EXPECT_EQ(c.rows()[0]->renameButton()->toolTip(), "Rename profile");

    create(QStringLiteral("Workshop"), false);
    ASSERT_EQ(c.rows().size(), 2);
    for (const ProfileRow* row : c.rows()) {
        ASSERT_NE(row->deleteButton(), nullptr);
        EXPECT_EQ(row->deleteButton()->toolTip(), "Delete profile");
    }
    EXPECT_EQ(axName(c.rows()[0]->mainButton()), "Profile Default");
    EXPECT_EQ(axName(c.rows()[1]->deleteButton()), "Delete Workshop");
    EXPECT_EQ(litName(), "Workshop");

    // The active row does nothing; another row switches.
    const QUuid active = store().activeID();
    c.rows()[1]->mainButton()->click();
    EXPECT_EQ(store().activeID(), active);
    c.rows()[0]->mainButton()->click();
    EXPECT_EQ(activeName(), "Default");
    EXPECT_EQ(litName(), "Default");
}

TEST_F(ProfilesCardTest, CreatePopoverNamesNewProfilesAndCopies) {
    store().rename(store().activeID(), QStringLiteral("Workshop"));
    auto& c = profilesCard();
    c.duplicateButton()->click();
    EXPECT_TRUE(c.creating());
    EXPECT_TRUE(c.createPopover()->isVisible());
    EXPECT_EQ(c.createPopover()->heading(), "Duplicate this profile");
    EXPECT_EQ(c.createPopover()->field()->text(), "Workshop copy");
    c.createPopover()->confirmButton()->click();
    EXPECT_FALSE(c.creating());
    EXPECT_FALSE(c.createPopover()->isVisible());
    EXPECT_EQ(litName(), "Workshop copy");

    // Return in the field creates too; a taken name gets a number.
    c.rows()[0]->mainButton()->click();
    c.duplicateButton()->click();
    QTest::keyClick(c.createPopover()->field(), Qt::Key_Return);
    EXPECT_EQ(names(), QStringList({"Workshop", "Workshop copy", "Workshop copy 2"}));

    // An empty name becomes "Profile " and the number it takes, made unique too.
    create(QString(), false);
    EXPECT_EQ(names().last(), "Profile 4");
    create(QStringLiteral("   "), false);
    EXPECT_EQ(names().last(), "Profile 5");
    store().rename(store().profiles().last().id, QStringLiteral("Profile 6"));
    create(QString(), false);
    EXPECT_EQ(names().last(), "Profile 6 2");
    EXPECT_EQ(c.createPopover()->heading(), "New demo profile");
}

TEST_F(ProfilesCardTest, CancelKeepsTheTypedNameUntilNewProfileClearsIt) {
    auto& c = profilesCard();
    c.newButton()->click();
    QTest::keyClicks(c.createPopover()->field(), QStringLiteral("Half"));
    c.createPopover()->cancelButton()->click();
    EXPECT_FALSE(c.creating());
    EXPECT_EQ(c.draftName(), "Half");
    EXPECT_EQ(store().profiles().size(), 1);

    c.newButton()->click();
    EXPECT_EQ(c.draftName(), "");
    EXPECT_EQ(c.createPopover()->field()->text(), "");
    // Closed from outside.
    c.createPopover()->close();
    EXPECT_FALSE(c.creating());
}

TEST_F(ProfilesCardTest, RenameKeepsOldNamesForBlanksAndAllowsTwins) {
    create(QStringLiteral("Workshop"), false);
    auto& c = profilesCard();
    c.rows()[0]->renameButton()->click();
    ASSERT_TRUE(c.renamingID());
    EXPECT_EQ(*c.renamingID(), c.rows()[0]->id());
    EXPECT_TRUE(c.renamePopover()->isVisible());
    EXPECT_EQ(c.renamePopover()->field()->text(), "Default");

    // Starting on another row moves the popover there.
    c.rows()[1]->renameButton()->click();
    EXPECT_EQ(*c.renamingID(), c.rows()[1]->id());
    EXPECT_EQ(c.renameDraft(), "Workshop");

    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {{"   ", "Workshop"}, {"Default", "Default"}, {" Demo ", "Demo"}};
    for (const auto& r : cases) {
        c.beginRename(store().profiles()[1].id);
        c.renamePopover()->field()->selectAll();
        QTest::keyClicks(c.renamePopover()->field(), QString::fromLatin1(r.typed));
        QTest::keyClick(c.renamePopover()->field(), Qt::Key_Return);
        EXPECT_EQ(store().profiles()[1].name, r.expected) << r.typed;
        EXPECT_FALSE(c.renamingID());
        EXPECT_FALSE(c.renamePopover()->isVisible());
        EXPECT_EQ(c.renameDraft(), "");
    }
    c.beginRename(store().profiles()[0].id);
    c.renamePopover()->cancelButton()->click();
    EXPECT_FALSE(c.renamingID());
    EXPECT_EQ(store().profiles()[0].name, "Default");
}

TEST_F(ProfilesCardTest, DeletingTheActiveProfileLightsTheFirst) {
    create(QStringLiteral("Two"), false);
    create(QStringLiteral("Three"), false);
    auto& c = profilesCard();
    // Not the active one: the active stays.
    c.rows()[1]->deleteButton()->click();
    EXPECT_EQ(names(), QStringList({"Default", "Three"}));
    EXPECT_EQ(litName(), "Three");
    c.rows()[1]->deleteButton()->click();
    EXPECT_EQ(names(), QStringList({"Default"}));
    EXPECT_EQ(litName(), "Default");
    EXPECT_EQ(c.rows()[0]->deleteButton(), nullptr);
}

TEST_F(ProfilesCardTest, DetailLineCountsScenesAndPinsAndNamesThePresenter) {
    DemoProfile p;
    p.idleTitle = QStringLiteral("Back soon");
    EXPECT_EQ(profileRowDetail(p), "Back soon");
    p.presenterName = QStringLiteral("Ada");
    EXPECT_EQ(profileRowDetail(p), "Back soon") << "the card is off";
    p.presenterOn = true;
    p.scenes = {StageScene{}, StageScene{}};
    p.pins = {std::nullopt, PinnedSource{}, std::nullopt};
    EXPECT_EQ(profileRowDetail(p), "2 scenes, 1 pin, Ada");
    p.scenes.removeLast();
    p.pins = {PinnedSource{}, PinnedSource{}};
    p.presenterName.clear();
    EXPECT_EQ(profileRowDetail(p), "1 scene, 2 pins");
}

TEST_F(ProfilesCardTest, GrabsInBothAppearances) {
    create(QStringLiteral("Customer demo"), false);
    profilesCard();
    grabBoth(QStringLiteral("profiles-card"), [&](const QImage& img, Appearance appearance) {
        const QColor cardFill = over(Palette::cardFill().resolve(appearance));
        EXPECT_TRUE(near(pixel(img, 5, img.height() / 2), cardFill));
        // The active row sits on the sunken fill; the other on the card.
        auto& c = profilesCard();
        const ProfileRow* lit = c.rows()[1];
        const ProfileRow* other = c.rows()[0];
        const QPoint inLit = lit->mapTo(card.get(), QPoint(lit->width() - 3, lit->height() / 2));
        const QPoint inOther = other->mapTo(card.get(), QPoint(other->width() - 3, other->height() / 2));
        EXPECT_TRUE(near(img.pixelColor(inLit), over(Palette::wellFill().resolve(appearance), cardFill)));
        EXPECT_TRUE(near(img.pixelColor(inOther), cardFill));

        c.duplicateButton()->click();
        QWidget* popover = c.createPopover();
        theme->attach(popover);
        const QImage box = regrab(*popover);
        box.save(QDir(outputFolder())
                     .filePath(QStringLiteral("profiles-create-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        EXPECT_EQ(box.width(), 300);
        EXPECT_TRUE(near(pixel(box, 4, box.height() / 2), windowColour()));
        popover->close();
    });
}

} // namespace vx::test

namespace vx::test {

// "Manage Profiles…" opens the window on the Look tab with the profiles card in sight, whatever
// tab was stored and however far the tab was scrolled.
TEST_F(ProfilesCardTest, ManageProfilesOpensTheWindowOnTheCard) {
    defaults->set(SettingsView::kTabKey, QStringLiteral("shortcuts"));
    SettingsView view(model(), defaults);
    theme->attach(&view);
    view.show();
    pump();
    auto* look = qobject_cast<QScrollArea*>(view.tabs()->widget(0));
    ASSERT_TRUE(look);
    look->verticalScrollBar()->setValue(look->verticalScrollBar()->maximum());
    view.hide();

    view.openOnProfiles();
    pump();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.currentTag(), "look");
    auto* profiles = look->findChild<ProfilesCard*>();
    ASSERT_TRUE(profiles);
    const QRect inViewport(profiles->mapTo(look->viewport(), QPoint()), profiles->size());
    EXPECT_TRUE(look->viewport()->rect().contains(inViewport)) << inViewport.y();
}

} // namespace vx::test
