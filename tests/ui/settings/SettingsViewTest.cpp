#include "controls/PanelTestSupport.h"
#include "core/AppModelFixture.h"
#include "ui/settings/SettingsView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <QTabWidget>
#include <QTest>

namespace vx::test {

class SettingsViewTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        rig = std::make_unique<ModelRig>();
    }
    void TearDown() override {
        view.reset();
        rig.reset();
        PanelTest::TearDown();
    }
    SettingsView& openView() {
        view = std::make_unique<SettingsView>(*rig->model, defaults);
        view->show();
        pump();
        return *view;
    }
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, OpensOnTheStoredTabAndStoresTheChoice) {
    // Nothing stored, or a tag that names no tab: the Look tab.
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("colours"))}) {
        if (stored.isValid()) defaults->set(SettingsView::kTabKey, stored);
        EXPECT_EQ(openView().currentTag(), "look") << stored.toString().toStdString();
    }
    EXPECT_EQ(view->tabs()->tabText(0), "Look");
    EXPECT_EQ(view->tabs()->tabText(1), "Privacy");
    EXPECT_EQ(view->tabs()->tabText(2), "Shortcuts");

    view->tabs()->setCurrentIndex(2);
    EXPECT_EQ(defaults->stringValue(SettingsView::kTabKey), "shortcuts");
    view.reset();
    EXPECT_EQ(openView().currentTag(), "shortcuts");

    // A privacy link stores its tab and opens the window there, whatever was stored.
    view->hide();
    view->open(QStringLiteral("privacy"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->currentTag(), "privacy");
    EXPECT_EQ(defaults->stringValue(SettingsView::kTabKey), "privacy");
}

TEST_F(SettingsViewTest, KeepsItsTitleAndSize) {
    openView();
    EXPECT_EQ(view->windowTitle(), SettingsView::kTitle);
    view->setWindowTitle(QStringLiteral("Something else"));
    EXPECT_EQ(view->windowTitle(), SettingsView::kTitle);
    view->resize(800, 300);
    EXPECT_EQ(view->size(), QSize(SettingsView::kWidth, SettingsView::kHeight));
    for (int i = 0; i < 3; ++i) {
        view->tabs()->setCurrentIndex(i);
        pump();
        EXPECT_EQ(view->size(), QSize(SettingsView::kWidth, SettingsView::kHeight));
    }
}

TEST_F(SettingsViewTest, UnbuiltTabsSayTheyAreNotAvailable) {
    openView();
    for (int i = 0; i < 3; ++i) {
        auto* page = view->tabs()->widget(i);
        ASSERT_NE(page->findChild<QWidget*>(QStringLiteral("notBuilt")), nullptr) << i;
        auto* scroll = qobject_cast<QScrollArea*>(page);
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(scroll->widget()->layout()->contentsMargins(),
                  QMargins(SettingsView::kPadding, SettingsView::kPadding, SettingsView::kPadding,
                           SettingsView::kPadding));
    }
}

TEST_F(SettingsViewTest, GrabsInBothAppearances) {
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        rig->model->services().theme->setAppearance(appearance);
        openView();
        for (int i = 0; i < 3; ++i) {
            view->tabs()->setCurrentIndex(i);
            pump();
            const QImage img = view->grab().toImage();
            img.save(QDir(outputFolder())
                         .filePath(QStringLiteral("settings-%1-%2.png")
                                       .arg(SettingsView::tags().at(i),
                                            appearance == Appearance::dark ? "dark" : "light")));
            // The window background shows below the notice and beside the tabs.
            const QRgb background = Palette::windowBackground().resolve(appearance).rgb();
            EXPECT_EQ(img.pixelColor(5, img.height() - 5).rgb(), background) << i;
            EXPECT_EQ(img.pixelColor(img.width() - 30, 8).rgb(), background) << i;
        }
    }
}

} // namespace vx::test
