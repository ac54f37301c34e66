#include "model/StageSource.h"

#include "base/Defaults.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <QJsonArray>

using namespace vx;

namespace {

CaptureWindow window(std::uint32_t id, std::optional<QString> title, QString app, QString appId = {}) {
    CaptureWindow w;
    w.windowID = id;
    w.title = std::move(title);
    if (!app.isEmpty() || !appId.isEmpty())
        w.owningApplication = RunningApplication{appId.isEmpty() ? app : appId, 42, app};
    return w;
}

QString json(const PinnedSource& p) {
    return QString::fromUtf8(QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(StageSource, DisplaysAndWindows) {
    CaptureDisplay d{77, QRectF(0, 0, 1512, 982), 2.0};
    auto s = StageSource::fromDisplay(d, 1);
    EXPECT_EQ(s.id, "display-77");
    EXPECT_EQ(s.title, "Screen 2");
    EXPECT_EQ(s.detail, "1512 x 982");
    EXPECT_TRUE(s.isDisplay());

    EXPECT_EQ(StageSource::fromWindow(window(5, QString(""), "Notes")).title, "");
    EXPECT_EQ(StageSource::fromWindow(window(5, std::nullopt, "Notes")).title, "Untitled");
    auto orphan = StageSource::fromWindow(window(6, QString("x"), ""), [](qint64) { return QIcon(); });
    EXPECT_EQ(orphan.detail, "");
    EXPECT_TRUE(orphan.icon.isNull());
}

TEST(PinnedSource, JsonFormsAndDecodeRules) {
    auto display = PinnedSource::fromSource(StageSource::fromDisplay({3, QRectF(0, 0, 10, 10)}, 0));
    EXPECT_EQ(json(display), R"({"app":"","displayID":3,"title":"Screen 1"})");
    auto win =
        PinnedSource::fromSource(StageSource::fromWindow(window(9, QString("Doc"), "Editor", "org.editor")));
    EXPECT_FALSE(json(win).contains("displayID"));
    EXPECT_EQ(win.windowID, 9u);
    EXPECT_EQ(win.app, "Editor");

    struct Case {
        const char* json;
        bool decodes;
    };
    for (const Case& c :
         {Case{R"({"app":"A","title":"T"})", true}, Case{R"({"app":"A","title":"T","windowID":null})", true},
          Case{R"({"title":"T"})", false}, Case{R"({"app":"A"})", false},
          Case{R"({"app":"A","title":"T","windowID":-1})", false},
          Case{R"({"app":"A","title":"T","windowID":4294967296})", false},
          Case{R"({"app":"A","title":"T","displayID":1.5})", false}, Case{R"([1])", false}}) {
        auto doc = QJsonDocument::fromJson(c.json);
        QJsonValue v = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        EXPECT_EQ(PinnedSource::fromJson(v).has_value(), c.decodes) << c.json;
    }
    EXPECT_EQ(PinnedSource::fromJson(win.toJson()), win);
}

TEST(LastSetup, IdleStageEncodesCameraAlone) {
    EXPECT_EQ(LastSetup{}.toData(), R"({"cameraOn":false})");
    LastSetup s{PinnedSource{std::nullopt, 4, "Editor", "Doc", {}}, true};
    EXPECT_EQ(LastSetup::fromData(s.toData()), s);
    EXPECT_EQ(LastSetup::fromData(R"({"source":{"app":"A"},"cameraOn":true})"), std::nullopt);
    EXPECT_EQ(LastSetup::fromData(R"({"source":null,"cameraOn":true})"), (LastSetup{std::nullopt, true}));
    EXPECT_EQ(LastSetup::fromData(R"({})"), std::nullopt);
}

TEST(Pins, ReadSlotBySlotKeepingWhatCannotBeRead) {
    const PinnedSource screen{7, std::nullopt, "", "Screen 1", {}};
    const PinnedSource doc{std::nullopt, 4, "Editor", "Doc", {}};
    PinSlots third;
    third[2] = screen;
    const QByteArray nulls8 = "null,null,null,null,null,null,null,null";
    const QByteArray screenJson = R"({"app":"","displayID":7,"title":"Screen 1"})";
    const QByteArray docJson = R"({"windowID":4,"app":"Editor","title":"Doc"})";
    struct Case {
        const char* what;
        std::optional<QVariant> stored; // none: nothing stored
        PinSlots pins;
        QVariantList unreadable;
    };
    PinSlots docFirst, docNinth;
    docFirst[0] = doc;
    docNinth[8] = doc;
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}, {}},
        {"written as it is read", encodePins(third), third, {}},
        {"nine nulls", "[" + nulls8 + ",null]", {}, {}},
        // An unreadable slot stays empty in its place; the others keep theirs.
        {"one slot unreadable", R"([{"app":"A"},null,)" + screenJson + ",null,null,null,null,null,null]",
         third, {QByteArray(R"({"app":"A"})")}},
        {"a number for a slot", "[3,null," + screenJson + "]", third, {QByteArray("3")}},
        // A shorter list leaves the later slots empty; pins past the ninth are kept aside.
        {"eight elements", "[" + docJson + ",null,null,null,null,null,null,null]", docFirst, {}},
        {"ten elements", "[" + nulls8 + "," + docJson + "," + screenJson + "]", docNinth,
         {screenJson}},
        {"not JSON", QByteArray("not json"), {}, {QByteArray("not json")}},
        {"not data", QVariant(qint64(5)), {}, {QVariant(qint64(5))}},
    };
    for (const Case& c : cases) {
        auto defaults = Defaults::inMemory("pins");
        if (c.stored) defaults->set("pins", *c.stored);
        const StoredPins read = readPins(*defaults, "pins");
        EXPECT_EQ(read.pins, c.pins) << c.what;
        EXPECT_EQ(read.unreadable, c.unreadable) << c.what;
    }
}

TEST(Pins, NormalizedToNineSlots) {
    const PinnedSource a{1, std::nullopt, "", "Screen 1", {}};
    PinList eleven(11, a);
    eleven[8].reset();
    const PinSlots nine = normalizedPins(eleven);
    EXPECT_EQ(pinList(nine), eleven.mid(0, 9));
    const PinSlots padded = normalizedPins({a, std::nullopt, a, a});
    EXPECT_EQ(pinList(padded), (PinList{a, std::nullopt, a, a, {}, {}, {}, {}, {}}));
    EXPECT_EQ(normalizedPins({}), PinSlots{});
}

TEST(ResolvePin, Order) {
    const QList<StageSource> sources = {
        StageSource::fromDisplay({1, QRectF(0, 0, 10, 10)}, 0),
        StageSource::fromDisplay({2, QRectF(0, 0, 10, 10)}, 1),
        StageSource::fromWindow(window(10, QString("Inbox"), "Mail", "org.mail")),
        StageSource::fromWindow(window(11, QString("Draft"), "Mail", "org.mail")),
        StageSource::fromWindow(window(12, QString("Doc"), "Editor", "org.editor")),
        StageSource::sample("Roadmap", "Slides", false),
        StageSource::sample("Main", "", true),
    };
    struct Case {
        const char* name;
        PinnedSource pin;
        const char* expected; // id, or "" for none
    };
    const std::vector<Case> cases = {
        {"display by id", {2, std::nullopt, "", "Screen 1", {}}, "display-2"},
        {"display gone, title ignored", {9, std::nullopt, "", "Screen 2", {}}, ""},
        {"window by id", {std::nullopt, 11, "Mail", "Inbox", "org.mail"}, "window-11"},
        {"window id reused by another application",
         {std::nullopt, 12, "Mail", "Draft", "org.mail"},
         "window-11"},
        {"reused id, older pin without app id", {std::nullopt, 12, "Mail", "Inbox", {}}, "window-10"},
        {"window gone: same app and title", {std::nullopt, 99, "Mail", "Draft", "org.mail"}, "window-11"},
        {"window gone: first window of the app", {std::nullopt, 99, "Mail", "Old", "org.mail"}, "window-10"},
        {"application without windows", {std::nullopt, 99, "Chat", "x", "org.chat"}, ""},
        {"sample pin by app and title", {std::nullopt, std::nullopt, "Editor", "Doc", {}}, "window-12"},
        {"sample window by app", {std::nullopt, std::nullopt, "Slides", "Other", {}}, "sample-Roadmap"},
        {"a sample display is no window", {std::nullopt, std::nullopt, "", "Main", {}}, ""},
    };
    for (const auto& c : cases) {
        auto r = resolvePin(c.pin, sources);
        EXPECT_EQ(r ? r->id : QString(), QString(c.expected)) << c.name;
    }
}
