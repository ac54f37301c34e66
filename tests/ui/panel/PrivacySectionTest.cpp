#include "controls/FlowLayout.h"
#include "controls/OptionCard.h"
#include "ui/panel/PanelRig.h"
#include "ui/panel/PrivacySection.h"

#include <QAbstractButton>

using namespace vx;
using namespace vx::test;

namespace {

class PrivacySectionTest : public PanelRigTest {
protected:
    PrivacyList& list() { return model().guarded(); }
    PrivacySection* section() { return panel->content()->findChild<PrivacySection*>(); }
    PrivacyChip* chip(const QString& key) {
        for (PrivacyChip* c : section()->chips())
            if (c->key() == key) return c;
        return nullptr;
    }
    // One app and two sites, listed before the panel opens.
    void listThree() {
        list().addApp("org.mail", "Mail");
        list().addSite("Gmail");
        list().addSite("Slack");
        pump();
    }
    QStringList chipKeys() {
        QStringList keys;
        for (PrivacyChip* c : section()->chips())
            keys << c->key();
        return keys;
    }
};

TEST_F(PrivacySectionTest, ShowsOnlyWithEntriesAndWhileTheGuardIsOn) {
    open();
    ASSERT_TRUE(section());
    EXPECT_FALSE(section()->isVisible()) << "an empty list shows no card";

    listThree();
    EXPECT_TRUE(section()->isVisible());
    EXPECT_EQ(chipKeys(), QStringList({"app:org.mail", "site:Gmail", "site:Slack"}));
    EXPECT_TRUE(section()->card()->collapsible());
    EXPECT_EQ(OptionCard::closedKey(PrivacySection::kCardId), "optionClosed.privacy");

    model().setGuardPaused(true);
    pump();
    EXPECT_FALSE(section()->isVisible()) << "a paused guard shows no card";
    model().setGuardPaused(false);
    pump();
    EXPECT_TRUE(section()->isVisible());
}

TEST_F(PrivacySectionTest, AChipLetsItsEntryOnStageForNowAndBack) {
    listThree();
    open();
    PrivacyChip* mail = chip("app:org.mail");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->hasIcon()) << "no icon is known for the scripted app";
    EXPECT_EQ(mail->symbol(), "app.dashed");
    EXPECT_FALSE(mail->shown());
    EXPECT_EQ(axValue(mail), "Kept off stage");
    EXPECT_EQ(mail->toolTip(), "Mail is kept off stage. Click to let it on stage for now.");

    mail->click();
    pump();
    EXPECT_TRUE(model().isMuted("app:org.mail"));
    mail = chip("app:org.mail");
    EXPECT_TRUE(mail->shown());
    EXPECT_EQ(axValue(mail), "Can be shown");
    EXPECT_EQ(mail->toolTip(), "Mail can be shown now. Click to keep it off stage again.");
    EXPECT_FALSE(chip("site:Gmail")->shown()) << "only the clicked entry changes";

    mail->click();
    pump();
    EXPECT_FALSE(model().isMuted("app:org.mail"));
    EXPECT_FALSE(chip("app:org.mail")->shown());
}

TEST_F(PrivacySectionTest, ChipsWrapSixPointsApartInANarrowPanel) {
    for (const char* name : {"Gmail", "Slack", "Outlook", "Google Calendar", "1Password"})
        list().addSite(name);
    pump();
    open();
    const auto chips = section()->chips();
    ASSERT_EQ(chips.size(), 5);
    // Rows start at the leading edge; a later row starts 6 points below the row above.
    QList<int> rowTops;
    for (PrivacyChip* c : chips) {
        if (c->x() == 0) rowTops << c->y();
        EXPECT_LE(c->geometry().right(), c->parentWidget()->width() - 1) << c->title().toStdString();
    }
    ASSERT_GE(rowTops.size(), 2) << "five chips do not fit a 400-point panel in one row";
    EXPECT_EQ(rowTops[1], rowTops[0] + chips[0]->height() + 6);

    // A chip wider than the panel keeps a row of its own, unshrunk, and the panel keeps its width.
    const QString longName = QString("A very long site name ").repeated(4).trimmed();
    list().addSite(longName);
    pump();
    PrivacyChip* wide = chip("site:" + longName);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), wide->sizeHint().width());
    EXPECT_GT(wide->width(), wide->parentWidget()->width());
    EXPECT_EQ(wide->x(), 0);
    for (PrivacyChip* c : section()->chips())
        if (c != wide) EXPECT_NE(c->y(), wide->y()) << c->title().toStdString();
    EXPECT_LE(panel->content()->width(), ControlPanelView::kWidth);
}

TEST_F(PrivacySectionTest, EditLinkOpensTheSettingsOnThePrivacyTab) {
    listThree();
    int opened = 0;
    PanelHooks hooks;
    hooks.openSettings = [&] { ++opened; };
    standard()->set("settingsTab", "shortcuts");
    open(true, hooks);
    auto* link = qobject_cast<QAbstractButton*>(section()->editLink());
    ASSERT_TRUE(link);
    EXPECT_EQ(axName(link), "Edit the list…");
    link->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(standard()->stringValue("settingsTab"), "privacy");

    // Without a way to open the settings the link cannot act.
    open(true, {});
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(section()->editLink())->isEnabled());
}

TEST_F(PrivacySectionTest, TheRenderModelDrawsTheLinkAsTextAndRastersIcons) {
    ModelRig sample({"velantrix"}, AppModel::Kind::sample);
    sample.model->guarded().addSite("Gmail");
    pump();
    PanelContext context{*sample.model, standard(), {}, false, {}};
    PrivacySection section(context);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(section.editLink()), nullptr);
    EXPECT_EQ(axName(section.editLink()), "Edit the list…");

    QPixmap red(64, 64);
    red.fill(Qt::red);
    const auto image = iconImage(QIcon(red));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(28, 28));
    EXPECT_EQ(image->pixelColor(14, 14), QColor(Qt::red));
    EXPECT_FALSE(iconImage(QIcon()));
}

TEST_F(PrivacySectionTest, GrabsInBothAppearances) {
    listThree();
    model().setMuted("site:Gmail", true);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        open();
        PrivacySection* s = section();
        const QImage img = regrab(*s);
        img.save(QDir(outputFolder())
                     .filePath(QStringLiteral("privacy-section-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        const QColor window = windowColour();
        const QColor card = over(Palette::cardFill().resolve(appearance), window);
        auto at = [&](PrivacyChip* c, QPointF p) {
            return pixel(img, c->mapTo(s, p.toPoint()).x(), c->mapTo(s, p.toPoint()).y());
        };
        PrivacyChip* kept = chip("app:org.mail");
        PrivacyChip* shown = chip("site:Gmail");
        QColor accent18 = Palette::accentInk().resolve(appearance);
        accent18.setAlphaF(0.18f);
        // The fill just inside the top edge, away from the text.
        EXPECT_TRUE(near(at(shown, {shown->width() / 2.0, 2.5}), over(accent18, card), 4));
        EXPECT_TRUE(near(at(kept, {kept->width() / 2.0, 2.5}),
                         over(Palette::cardFill().resolve(appearance), card), 4));
        // The open eye of a shown chip is drawn in the accent ink; a kept chip has none of it.
        auto accentPixels = [&](PrivacyChip* c) {
            int n = 0;
            const QColor accent = Palette::accentInk().resolve(appearance);
            for (int x = c->width() - 22; x < c->width() - 8; ++x)
                for (int y = 4; y < c->height() - 4; ++y)
                    n += near(at(c, {double(x), double(y)}), accent, 30) ? 1 : 0;
            return n;
        };
        EXPECT_GT(accentPixels(shown), 5);
        EXPECT_EQ(accentPixels(kept), 0);
        // The title is drawn in the ink: some pixels of the title area differ from the fill.
        int inked = 0;
        for (int x = 30; x < kept->width() - 24; ++x)
            inked += near(at(kept, {double(x), kept->height() / 2.0}), card, 12) ? 0 : 1;
        EXPECT_GT(inked, 3);
    }
}

} // namespace
