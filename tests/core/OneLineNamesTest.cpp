#include "core/StagedRig.h"

#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vx {
namespace {

// Pasted from elsewhere: a tab, line breaks, the line and paragraph separators, NUL, DEL and a unit
// separator.
const QString kPasted =
    QStringLiteral("\tQ3\nreview\r\u2028plan\u2029") + QChar(0) + QStringLiteral("\u007F x\u001F");
const QString kOneLine = QStringLiteral(" Q3 review  plan    x ");
const QString kTrimmed = QStringLiteral("Q3 review  plan    x");

QByteArray listOf(const QJsonObject& entry) {
    return QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact);
}

// Names and titles drawn on one line never carry a control character or a line break: each becomes
// a space where the presenter commits the text (before the trimming of names) and where a stored
// value is read.
TEST(OneLineNames, ControlCharactersBecomeSpacesWhenCommittedAndWhenRead) {
    test::StagedRig rig;
    AppModel& typed = *rig.model;

    // Stored as an older version or an outside edit may have left them.
    SimPlatform sim;
    auto defaults = sim.defaults->standard();
    const StageScene scene = StageScene::capture(kPasted, typed.settings(), std::nullopt);
    defaults->set(SceneStore::key(), listOf(scene.toJson()));
    DemoProfile profile = DemoProfile::fresh(kPasted, {}, {});
    profile.idleTitle = kPasted;
    defaults->set(ProfileStore::key(), listOf(profile.toJson()));
    for (const char* key : {"idleTitle", "presenterName", "presenterTitle"})
        defaults->set(QString::fromLatin1(key), kPasted);
    AppModel stored(sim.platform(), Services::make(sim.platform()), {"velantrix"}, defaults);

    const RunningApplication pasted = rig.sim.desktop->addApplication("org.pasted", kPasted);
    const struct {
        const char* what;
        std::function<void(AppModel&)> commit; // none: only ever read from storage
        std::function<QString(AppModel&)> read;
        QString committed;
        std::optional<QString> readFromStore;
    } cases[] = {
        {"scene name", [](AppModel& m) { m.saveScene(kPasted); },
         [](AppModel& m) { return m.scenes().scenes().value(0).name; }, kTrimmed, kOneLine},
        {"new profile's name", [](AppModel& m) { m.addProfile(kPasted, false); },
         [](AppModel& m) { return m.profiles().profiles().constLast().name; }, kTrimmed, kOneLine},
        {"renamed profile", [](AppModel& m) { m.profiles().rename(m.profiles().profiles()[0].id, kPasted); },
         [](AppModel& m) { return m.profiles().profiles()[0].name; }, kTrimmed, std::nullopt},
        {"profile's idle title",
         nullptr,
         [](AppModel& m) { return m.profiles().profiles()[0].idleTitle; },
         {},
         kOneLine},
        {"idle title", [](AppModel& m) { m.settings().setIdleTitle(kPasted); },
         [](AppModel& m) { return m.settings().idleTitle(); }, kOneLine, kOneLine},
        {"presenter's name", [](AppModel& m) { m.settings().setPresenterName(kPasted); },
         [](AppModel& m) { return m.settings().presenterName(); }, kOneLine, kOneLine},
        {"job title", [](AppModel& m) { m.settings().setPresenterTitle(kPasted); },
         [](AppModel& m) { return m.settings().presenterTitle(); }, kOneLine, kOneLine},
        {"name tag",
         [&](AppModel& m) {
             test::await(m.show(rig.source(rig.window(pasted, "Doc"))));
             rig.frames(2);
         },
         [&](AppModel&) { return rig.view.nameTag().text(); }, kOneLine, std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.commit) {
            c.commit(typed);
            EXPECT_EQ(c.read(typed), c.committed) << c.what;
        }
        if (c.readFromStore) EXPECT_EQ(c.read(stored), *c.readFromStore) << c.what << ", stored";
    }
}

} // namespace
} // namespace vx
