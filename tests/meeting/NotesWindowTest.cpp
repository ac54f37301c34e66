#include "meeting/NotesView.h"
#include "meeting/NotesWindow.h"
#include "controls/InkText.h"
#include "base/Defaults.h"
#include "platform/sim/SimPlatform.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <gtest/gtest.h>

using namespace vx;

namespace {

NotesScene scene(const QString& name, std::optional<QString> notes = std::nullopt) {
    return {QUuid::createUuid(), name, std::move(notes)};
}

struct Rig {
    SimPlatform sim;
    NotesWindow notes{sim.defaults->standard(), sim.overlaySupport};
    QList<std::pair<QUuid, QString>> edits;
    // Each time the window was asked onto every workspace: whether it was hidden then.
    QList<bool> everywhere;

    Rig() {
        notes.onEdit = [this](const QUuid& id, const QString& text) { edits.append({id, text}); };
        sim.overlaySupport->onEveryWorkspace = [this](WId w) {
            ASSERT_TRUE(notes.panel() && w == notes.panel()->winId());
            everywhere.append(!notes.panel()->isVisible());
        };
    }
    bool open() const { return notes.panel() && notes.panel()->isVisible(); }
    QPlainTextEdit* editor() const { return notes.view()->editor(); }
    void type(const QString& text) { editor()->setPlainText(text); }
};

} // namespace

TEST(NotesWindow, OpensByItselfOnlyForAScenesNotes) {
    for (const std::optional<QString>& empty :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>(" \n\t ")}) {
        Rig rig;
        rig.notes.sceneApplied(scene("Intro", empty));
        EXPECT_EQ(rig.notes.panel(), nullptr);
    }

    Rig rig;
    rig.notes.sceneApplied(scene("Demo", QStringLiteral("Thank the team")));
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(rig.notes.panel()->windowTitle(), QStringLiteral("Velantrix Notes (not for sharing)"));
    EXPECT_EQ(rig.notes.view()->heading()->text(), QStringLiteral("Demo"));
    EXPECT_EQ(rig.editor()->toPlainText(), QStringLiteral("Thank the team"));
    EXPECT_FALSE(rig.notes.view()->placeholder()->isVisible());
    // Bottom right: 20 from the right edge, 40 above the bottom.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = rig.notes.panel()->frameGeometry();
    EXPECT_EQ(frame.x(), area.x() + area.width() - 360);
    EXPECT_EQ(frame.y() + rig.notes.panel()->height(), area.y() + area.height() - 40);

    // Open, it follows a scene without notes, with the placeholder.
    rig.notes.sceneApplied(scene("Q&A"));
    EXPECT_EQ(rig.notes.view()->heading()->text(), QStringLiteral("Q&A"));
    EXPECT_TRUE(rig.editor()->toPlainText().isEmpty());
    EXPECT_TRUE(rig.notes.view()->placeholder()->isVisible());

    // Closed by the presenter, it opens again only for notes.
    rig.notes.panel()->close();
    rig.notes.sceneApplied(scene("Outro"));
    EXPECT_FALSE(rig.open());
    EXPECT_EQ(rig.notes.view()->heading()->text(), QStringLiteral("Q&A"));

    // Every time it comes up it is put on every workspace first: the window manager forgets that
    // when it is closed.
    rig.notes.sceneApplied(scene("Outro", QStringLiteral("Thanks")));
    EXPECT_EQ(rig.everywhere, (QList<bool>{true, true}));
}

TEST(NotesWindow, SendsEveryEditOfTheSceneShown) {
    Rig rig;
    const NotesScene demo = scene("Demo", QStringLiteral("a"));
    rig.notes.show(demo);
    rig.type(QStringLiteral("ab"));
    rig.type(QString());
    rig.type(QStringLiteral(" "));
    const QList<std::pair<QUuid, QString>> expected{{demo.id, "ab"}, {demo.id, ""}, {demo.id, " "}};
    EXPECT_EQ(rig.edits, expected);
    // A single space is text: the placeholder is gone.
    EXPECT_FALSE(rig.notes.view()->placeholder()->isVisible());

    // Without a receiver the edit stays in the window.
    rig.notes.onEdit = nullptr;
    rig.type(QStringLiteral("kept"));
    EXPECT_EQ(rig.notes.state().text(), QStringLiteral("kept"));
}

TEST(NotesWindow, SaysSoWhenTheSceneShownIsGone) {
    Rig rig;
    const NotesScene demo = scene("Demo", QStringLiteral("Budget first"));
    const NotesScene other = scene("Other");
    rig.notes.show(demo);

    // Still there, changed elsewhere (another profile's copy of the scene): the window takes it.
    rig.notes.scenesChanged({other, {demo.id, "Demo 2", QStringLiteral("Numbers last")}});
    EXPECT_EQ(rig.notes.view()->heading()->text(), QStringLiteral("Demo 2"));
    EXPECT_EQ(rig.editor()->toPlainText(), QStringLiteral("Numbers last"));

    // Deleted, or replaced by a profile switch: the text stays readable, typing is over.
    rig.notes.scenesChanged({other});
    EXPECT_TRUE(rig.notes.state().sceneGone());
    EXPECT_FALSE(rig.notes.state().sceneID());
    EXPECT_TRUE(rig.notes.view()->goneNote()->isVisible());
    EXPECT_TRUE(rig.editor()->isReadOnly());
    EXPECT_EQ(rig.editor()->toPlainText(), QStringLiteral("Numbers last"));
    rig.notes.edit(QStringLiteral("lost?"));
    EXPECT_TRUE(rig.edits.isEmpty());

    // The next scene shown brings the window back to work.
    rig.notes.sceneApplied(other);
    EXPECT_FALSE(rig.notes.state().sceneGone());
    EXPECT_FALSE(rig.editor()->isReadOnly());
    EXPECT_FALSE(rig.notes.view()->goneNote()->isVisible());
    rig.type(QStringLiteral("new"));
    ASSERT_EQ(rig.edits.size(), 1);
    EXPECT_EQ(rig.edits[0].first, other.id);
}

TEST(NotesWindow, KeepsItsFrameAcrossLaunchesAndComesBackOnScreen) {
    SimPlatform sim;
    const auto defaults = sim.defaults->standard();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        NotesWindow notes(defaults, nullptr);
        notes.show(scene("Demo"));
        notes.panel()->resize(100, 50);
        EXPECT_EQ(notes.panel()->size(), QSize(240, 140));
        notes.panel()->setGeometry(area.x() + 30, area.y() + 40, 300, 200);
    }
    {
        NotesWindow notes(defaults, nullptr);
        notes.show(scene("Demo"));
        EXPECT_EQ(notes.panel()->geometry(), QRect(area.x() + 30, area.y() + 40, 300, 200));
        // Left where no screen is any more (a monitor since unplugged).
        notes.panel()->move(area.x() + area.width() + 3000, area.y() + area.height() + 2000);
    }
    NotesWindow notes(defaults, nullptr);
    notes.show(scene("Demo"));
    EXPECT_TRUE(area.intersects(notes.panel()->frameGeometry())) << notes.panel()->frameGeometry().x();
    EXPECT_EQ(notes.panel()->size(), QSize(300, 200));
}
