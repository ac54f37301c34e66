#pragma once
#include "controls/PanelTestSupport.h"
#include "core/AppModelFixture.h"
#include "model/StageSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>

namespace vx::test {

// A look tab card over a live model on the sim platform, drawn with the test's theme at the
// width the settings window gives its cards.
class CardTest : public PanelTest {
protected:
    static constexpr int kCardWidth = 406;

    void SetUp() override {
        PanelTest::SetUp();
        rig = std::make_unique<ModelRig>();
    }
    void TearDown() override {
        card.reset();
        rig.reset();
        PanelTest::TearDown();
    }
    AppModel& model() { return *rig->model; }
    StageSettings& settings() { return rig->model->settings(); }

    template <class Card> Card& make() {
        auto* c = new Card(model());
        card.reset(c);
        layOut();
        return *c;
    }
    // Shows the card at the window's card width and its height for that width; returns its picture.
    QImage layOut() {
        card->adjustSize();
        const int h =
            card->hasHeightForWidth() ? card->heightForWidth(kCardWidth) : card->sizeHint().height();
        QImage img = shown(*card, QSize(kCardWidth, h));
        pump();
        return img;
    }
    // Both appearances, each saved for a person to look at under `name`.
    template <class Check> void grabBoth(const QString& name, Check check) {
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            theme->setAppearance(appearance);
            const QImage img = layOut();
            img.save(QDir(outputFolder())
                         .filePath(QStringLiteral("%1-%2.png")
                                       .arg(name, appearance == Appearance::dark ? "dark" : "light")));
            check(img, appearance);
        }
    }
    // A file in the media folder, as an import leaves it.
    QString mediaFile(const QString& name, const QImage& picture) {
        QDir().mkpath(rig->sim.mediaFolder());
        const QString path = QDir(rig->sim.mediaFolder()).filePath(name);
        picture.save(path);
        return path;
    }
    // The open panel the model shows, once it is up.
    static QFileDialog* openPanel() {
        for (int i = 0; i < 50; ++i) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
            pump(1);
        }
        return nullptr;
    }
    static bool shownIn(QWidget* w, QWidget* card) { return w->isVisibleTo(card); }

    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<QWidget> card;
};

} // namespace vx::test
