#include "controls/Footnote.h"
#include "controls/OptionCard.h"
#include "controls/PanelTestSupport.h"
#include "controls/PillButton.h"
#include "controls/Popover.h"
#include "controls/SwitchRow.h"
#include "core/AppModelFixture.h"
#include "ui/settings/AppPicker.h"
#include "ui/settings/PrivacyRows.h"
#include "ui/settings/PrivateBadgeCard.h"
#include "ui/settings/PrivacyTab.h"
#include "ui/settings/PrivateTabsCard.h"
#include "ui/settings/SettingsView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace vx::test {

namespace {

QStringList rowNames(PrivacyRowList* list) {
    QStringList out;
    for (PrivacyRow* r : list->rows())
        out << r->name();
    return out;
}

QStringList siteNames(const PrivacyList& list) {
    QStringList out;
    for (const GuardedSite& s : list.sites())
        out << s.name;
    return out;
}

// What a menu shows: items by text ("-" for a separator, "[x]" before a section heading, "(off)"
// after a disabled item).
QStringList menuItems(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() && a->text().isEmpty())
            out << "-";
        else if (a->isSeparator())
            out << "[" + a->text() + "]";
        else
            out << a->text() + (a->isEnabled() ? "" : " (off)");
    }
    return out;
}

QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

TEST(CustomSite, WordsAreEscapedAndMatchedWholeAndRegexMustCompile) {
    const QString before = "(^|[^\\p{L}\\p{N}])", after = "($|[^\\p{L}\\p{N}])";
    struct Case {
        QString text;
        bool regex;
        std::optional<QString> pattern; // none: no site
        QString name;
    } cases[] = {
        {"  Jira\t", false, before + "Jira" + after, "Jira"},
        {"my.site+ (beta)", false, before + "my\\.site\\+ \\(beta\\)" + after, "my.site+ (beta)"},
        {"a|b [c]*?{2}^$\\", false, before + "a\\|b \\[c\\]\\*\\?\\{2\\}\\^\\$\\\\" + after,
         "a|b [c]*?{2}^$\\"},
        {"\\| Jira$", true, "\\| Jira$", "\\| Jira$"},
        {"(unbalanced", true, std::nullopt, {}},
        {"(unbalanced", false, before + "\\(unbalanced" + after, "(unbalanced"},
        {"   \t", false, std::nullopt, {}},
        {"   ", true, std::nullopt, {}},
        {"", false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto site = PrivateTabsCard::customSite(c.text, c.regex);
        ASSERT_EQ(site.has_value(), c.pattern.has_value()) << c.text.toStdString();
        if (!site) continue;
        EXPECT_EQ(site->pattern, *c.pattern) << c.text.toStdString();
        EXPECT_EQ(site->name, c.name);
        EXPECT_EQ(site->symbol, "globe");
    }
}

TEST(CustomSite, TheTestLineCountsTheOpenTabsItMatches) {
    const QStringList titles = {"Sprint board - Jira", "JIRA help", "Jiraffe facts", "Team.Jira.notes",
                                "Docs"};
    struct Case {
        QString text;
        bool regex;
        std::optional<QString> line;
    } cases[] = {
        // Whole words only: a letter or digit touching them does not match; ends and punctuation do.
        {"Jira", false, "Matches 3 tabs open now: Sprint board - Jira"},
        {"jira help", false, "Matches 1 tab open now: JIRA help"},
        {"Docs", false, "Matches 1 tab open now: Docs"},
        {"Confluence", false, "Matches none of the tabs open now."},
        {"^jiraf", true, "Matches 1 tab open now: Jiraffe facts"},
        {"(unbalanced", true, "That isn't a valid regular expression yet."},
        {"  ", false, "That isn't a valid regular expression yet."},
        {"", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivateTabsCard::testLine(titles, c.text, c.regex), c.line) << c.text.toStdString();
    // A pattern that backtracks without end gives up on each title instead of running on, and a
    // title it gives up on counts as matched, as the guard counts it.
    const QStringList long_ = {QString(1000, 'a') + "!"};
    EXPECT_EQ(PrivateTabsCard::testLine(long_, "(a+)+$", true), "Matches 1 tab open now: " + long_.first());
}

class PrivacyTabTest : public PanelTest {
protected:
    PrivacyTab& tab() {
        if (!view) {
            defaults->set(SettingsView::kTabKey, QStringLiteral("privacy"));
            view = std::make_unique<SettingsView>(*rig->model, defaults);
            view->show();
            pump();
        }
        return *view->findChild<PrivacyTab*>();
    }
    PrivateTabsCard& card() { return *tab().tabsCard(); }
    PrivacyList& list() { return rig->model->guarded(); }
    std::uint32_t browserWindow(const QString& title) {
        if (!chrome) chrome = rig->sim.desktop->addApplication("google-chrome", "Google Chrome");
        return rig->window(*chrome, title + " - Google Chrome");
    }
    // The window goes before the model it shows.
    std::unique_ptr<ModelRig> rig = std::make_unique<ModelRig>();
    std::unique_ptr<SettingsView> view;
    std::optional<RunningApplication> chrome;
};

TEST_F(PrivacyTabTest, ThePauseCardComesAndGoesWithTheListAndFollowsTheModel) {
    tab();
    EXPECT_FALSE(tab().pauseCard()->isVisible());
    EXPECT_TRUE(tab().appsEmpty()->isVisible());
    EXPECT_TRUE(card().emptyText()->isVisible());
    EXPECT_EQ(tab().usageCard(), nullptr) << "no check-in address: the page ends with what it does";

    list().addSite("Gmail");
    pump();
    EXPECT_TRUE(tab().pauseCard()->isVisible());
    EXPECT_EQ(rowNames(card().list()), QStringList({"Gmail"}));
    EXPECT_FALSE(card().emptyText()->isVisible());

    tab().pauseSwitch()->click();
    EXPECT_TRUE(rig->model->guardPaused());
    rig->model->setGuardPaused(false);
    pump();
    EXPECT_FALSE(tab().pauseSwitch()->isOn()) << "the switch follows the guard coming back on elsewhere";

    card().list()->rows().first()->removeButton()->click();
    pump();
    EXPECT_TRUE(list().sites().isEmpty());
    EXPECT_FALSE(tab().pauseCard()->isVisible());
}

TEST_F(PrivacyTabTest, AddAnAppOffersRunningAppsAndTheInstalledOnes) {
    // The rig runs Editor and Mail, here as several processes each; each is offered once, and this
    // program never.
    rig->sim.desktop->addApplication("org.editor", "Editor");
    rig->sim.desktop->addApplication("org.mail", "Mail");
    rig->sim.desktop->addApplication("org.editor", "Editor");
    tab();
    EXPECT_EQ(tab().candidates().size(), 2);
    tab().addAppButton()->click();
    ASSERT_TRUE(tab().addAppMenu());
    EXPECT_EQ(menuItems(tab().addAppMenu()),
              QStringList({"Editor", "Mail", "-", "Choose from Applications…"}));
    menuItem(tab().addAppMenu(), "Mail")->trigger();
    pump();
    EXPECT_EQ(list().apps().size(), 1);
    PrivacyRow* mail = tab().appsList()->rows().value(0);
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->hasIcon());
    EXPECT_EQ(mail->symbol(), "app.dashed");
    EXPECT_EQ(axName(mail->removeButton()), "Remove Mail from the privacy list");
    EXPECT_EQ(mail->removeButton()->toolTip(), "Remove from the list");

    // Added: no longer offered. Launched while the tab is open: offered at once.
    const RunningApplication tools = rig->sim.desktop->addApplication("org.r&d", "R&D Tools");
    rig->sim.desktop->launch(tools);
    tab().addAppButton()->click();
    EXPECT_EQ(menuItems(tab().addAppMenu()),
              QStringList({"Editor", "R&&D Tools", "-", "Choose from Applications…"}));
    tab().addAppMenu()->close();

    // With nothing left to offer, only the chooser, without a divider.
    list().addApp("org.editor", "Editor");
    list().addApp("org.r&d", "R&D Tools");
    pump();
    tab().addAppButton()->click();
    EXPECT_EQ(menuItems(tab().addAppMenu()), QStringList({"Choose from Applications…"}));

    // The chooser lists the installed entries that menus show; nothing of them is run.
    tab().setInstalledApps(std::make_shared<DesktopEntryIndex>(std::vector<DesktopEntry>{
        {"org.zeta", "Zeta", {}, {}, true},
        {"org.keys", "Passwords & Keys", {}, {}, true},
        {"org.handler", "Handler", {}, {}, false},
    }));
    menuItem(tab().addAppMenu(), "Choose from Applications…")->trigger();
    pump();
    AppPicker* picker = tab().appPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->shownIds(), QStringList({"org.keys", "org.zeta"}));
    EXPECT_EQ(picker->list()->item(0)->text(), "Passwords & Keys");
    picker->grab().save(QDir(outputFolder()).filePath("privacy-app-picker.png"));
    picker->filterField()->setText("pass");
    EXPECT_EQ(picker->shownIds(), QStringList({"org.keys"}));
    picker->chooseButton()->click();
    pump();
    EXPECT_TRUE(list().isGuarded(QStringLiteral("org.keys")));
    EXPECT_FALSE(tab().appPicker());
}

TEST_F(PrivacyTabTest, PresetsAndOpenTabsCannotAddWhatIsListed) {
    list().addSite("Slack");
    browserWindow("Inbox (3) - you@example.org - Gmail");
    browserWindow("general - Acme - Slack");
    browserWindow("Quarterly numbers | Tracker");
    pump();
    tab();
    card().presetsButton()->click();
    QMenu* presets = card().presetsMenu();
    ASSERT_TRUE(presets);
    const QStringList items = menuItems(presets);
    EXPECT_EQ(items.first(), "[" + PrivacyList::presetGroups().first().group + "]");
    EXPECT_TRUE(items.contains("Slack (off)"));
    EXPECT_TRUE(items.contains("Gmail"));
    menuItem(presets, "Gmail")->trigger();
    pump();
    EXPECT_EQ(siteNames(list()), QStringList({"Gmail", "Slack"}));

    card().openTabButton()->click();
    ASSERT_TRUE(card().showTabs());
    const auto tabs = card().openTabButtons();
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0]->title(), "Quarterly numbers | Tracker") << "front to back";
    EXPECT_EQ(tabs[0]->detail(), "Adds Tracker");
    EXPECT_EQ(tabs[1]->detail(), "Slack is on the list");
    EXPECT_FALSE(tabs[1]->isEnabled());
    EXPECT_EQ(tabs[2]->detail(), "Gmail is on the list");
    tabs[0]->click();
    pump();
    EXPECT_FALSE(card().showTabs()) << "choosing a tab closes the popover";
    EXPECT_EQ(siteNames(list()), QStringList({"Gmail", "Slack", "Tracker"}));
    EXPECT_EQ(rowNames(card().list()), QStringList({"Gmail", "Slack", "Tracker"}));
}

TEST_F(PrivacyTabTest, NoBrowserWindowsSaysSo) {
    tab();
    card().openTabButton()->click();
    ASSERT_TRUE(card().tabsPopover());
    EXPECT_TRUE(card().openTabButtons().isEmpty());
    bool said = false;
    for (Footnote* f : card().tabsPopover()->findChildren<Footnote*>())
        said |= f->text() == "No browser windows are open. Open the site in a browser, then try again.";
    EXPECT_TRUE(said);
}

TEST_F(PrivacyTabTest, CustomPopoverTestsAsYouTypeAndKeepsWhatCancelLeaves) {
    browserWindow("Sprint board - Jira");
    tab();
    card().customButton()->click();
    card().customButton()->click();
    ASSERT_TRUE(card().showCustom()) << "opening it again keeps one open";
    const auto popovers = card().findChildren<Popover*>();
    EXPECT_EQ(std::count_if(popovers.begin(), popovers.end(), [](Popover* p) { return p->isVisible(); }), 1);
    EXPECT_FALSE(card().testText()->isVisible());
    EXPECT_FALSE(card().addButton()->isEnabled());
    EXPECT_EQ(card().customField()->placeholderText(), "Words in the tab title, such as Jira");

    QTest::keyClicks(card().customField(), "(jira");
    EXPECT_EQ(card().testText()->text(), "Matches none of the tabs open now.");
    EXPECT_TRUE(card().addButton()->isEnabled()) << "words: the bracket is escaped";
    card().regexBox()->click();
    EXPECT_EQ(card().testText()->text(), "That isn't a valid regular expression yet.");
    EXPECT_FALSE(card().addButton()->isEnabled());
    EXPECT_EQ(card().customField()->placeholderText(), "Regular expression, such as \\| Jira$");

    // Cancel, or Escape, keeps the text and the checkbox for the next opening.
    for (bool escape : {false, true}) {
        if (escape)
            QTest::keyClick(card().customField(), Qt::Key_Escape);
        else
            card().cancelButton()->click();
        pump();
        EXPECT_FALSE(card().showCustom());
        card().customButton()->click();
        EXPECT_EQ(card().customField()->text(), "(jira");
        EXPECT_TRUE(card().regexBox()->isChecked());
    }

    card().customField()->selectAll();
    QTest::keyClicks(card().customField(), "board - JIRA$");
    EXPECT_EQ(card().testText()->text(), "Matches 1 tab open now: Sprint board - Jira");
    card().customPopover()->grab().save(QDir(outputFolder()).filePath("privacy-custom-site.png"));
    QTest::keyClick(card().customField(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(card().showCustom());
    EXPECT_EQ(siteNames(list()), QStringList({"board - JIRA$"}));
    EXPECT_EQ(card().customText(), "");
    EXPECT_TRUE(card().customRegex()) << "Add keeps the checkbox";
}

TEST_F(PrivacyTabTest, ClosingTheWindowWithAPopoverOpenLosesNothing) {
    tab();
    card().customButton()->click();
    QTest::keyClicks(card().customField(), "Jira");
    card().openTabButton()->click();
    view.reset();
    pump();
    EXPECT_TRUE(list().sites().isEmpty());
}

TEST_F(PrivacyTabTest, GrabsInBothAppearances) {
    list().addApp("org.mail", "Mail");
    list().addSite("Gmail");
    pump();
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        rig->model->services().theme->setAppearance(appearance);
        view.reset();
        tab();
        QWidget* page = view->tabs()->currentWidget();
        const QImage img = view->grab().toImage();
        img.save(QDir(outputFolder())
                     .filePath(QStringLiteral("privacy-tab-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        ASSERT_TRUE(page);
        // Cards in their order down the page.
        const QList<QWidget*> order = {tab().pauseCard(), tab().appsList()->parentWidget()->parentWidget(),
                                       card().parentWidget(), static_cast<QWidget*>(tab().badgeCard()),
                                       tab().whatItDoesCard()};
        for (int i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1]->mapTo(view.get(), QPoint()).y(),
                      order[i]->mapTo(view.get(), QPoint()).y())
                << i;
        // The pause card's fill over the window background, just inside its top edge.
        const QPoint inCard = tab().pauseCard()->mapTo(view.get(), QPoint(tab().pauseCard()->width() / 2, 3));
        EXPECT_TRUE(near(
            img.pixelColor(inCard),
            over(Palette::cardFill().resolve(appearance), Palette::windowBackground().resolve(appearance)),
            4));
        // The app row's name is drawn: its area is not plain card.
        PrivacyRow* mail = tab().appsList()->rows().value(0);
        ASSERT_TRUE(mail);
        const QRect name(mail->nameText()->mapTo(view.get(), QPoint()), mail->nameText()->size());
        int inked = 0;
        for (int x = name.left(); x < name.left() + 30; ++x)
            inked +=
                img.pixelColor(x, name.center().y()) != img.pixelColor(name.right() - 2, name.center().y());
        EXPECT_GT(inked, 2);
    }
}

} // namespace vx::test
