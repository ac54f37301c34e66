#include "base/Defaults.h"
#include "base/DefaultsSuites.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace vx;

namespace {

struct Typed {
    const char* name;
    QVariant value;
};

const std::vector<Typed> kTypedValues = {
    {"bool", QVariant(true)},
    {"integral double", QVariant(5.0)},
    {"fraction", QVariant(0.28)},
    {"int", QVariant(qint64(5))},
    {"big int", QVariant(qint64(9007199254740993LL))},
    {"text", QVariant(QStringLiteral("Back in a moment ✓"))},
    {"text of digits", QVariant(QStringLiteral("12"))},
    {"data", QVariant(QByteArray("\x00\x01{\"a\":1}", 9))},
    {"array", QVariant(QVariantList{0.25, qint64(3), QStringLiteral("x")})},
    {"dictionary", QVariant(QVariantMap{{"k", true}, {"n", QVariantList{}}})},
    {"nan-free infinity", QVariant(std::numeric_limits<double>::infinity())},
};

} // namespace

TEST(Defaults, EveryKindRoundTripsThroughTheFileWithItsType) {
    QTemporaryDir dir;
    const QString path = dir.filePath("suite.json");
    {
        auto d = Defaults::atPath("suite", path);
        for (const auto& t : kTypedValues)
            d->set(t.name, t.value);
        ASSERT_TRUE(d->flush());
    }
    auto again = Defaults::atPath("suite", path);
    for (const auto& t : kTypedValues) {
        auto v = again->object(t.name);
        ASSERT_TRUE(v.has_value()) << t.name;
        EXPECT_EQ(v->typeId(), t.value.typeId()) << t.name;
        EXPECT_EQ(*v, t.value) << t.name;
    }
}

TEST(Defaults, TypedReadsConvertOnlyWithoutLoss) {
    auto d = Defaults::inMemory("s");
    d->set("flag", true);
    d->set("text", QStringLiteral("true"));
    d->set("whole", 60);
    d->set("half", 7.5);
    d->set("integralDouble", 60.0);
    d->set("data", QByteArray("abc"));

    EXPECT_EQ(d->boolValue("flag"), true);
    EXPECT_EQ(d->boolValue("text"), std::nullopt); // never a Bool from text
    EXPECT_EQ(d->boolValue("whole"), std::nullopt);
    EXPECT_EQ(d->intValue("whole"), 60);
    EXPECT_EQ(d->intValue("half"), std::nullopt);
    EXPECT_EQ(d->intValue("integralDouble"), 60);
    EXPECT_EQ(d->intValue("text"), std::nullopt);
    EXPECT_EQ(d->doubleValue("whole"), 60.0);
    EXPECT_EQ(d->doubleValue("half"), 7.5);
    EXPECT_EQ(d->stringValue("data"), std::nullopt); // data stays distinct from text
    EXPECT_EQ(d->dataValue("data"), QByteArray("abc"));
    EXPECT_FALSE(d->boolFor("missing"));
    EXPECT_FALSE(d->boolFor("text"));
}

TEST(Defaults, BurstOfChangesIsOneWriteAndFlushWritesAtOnce) {
    QTemporaryDir dir;
    auto d = Defaults::atPath("suite", dir.filePath("suite.json"));
    for (int i = 0; i < 50; ++i)
        d->set("cameraSize", 0.01 * i);
    EXPECT_EQ(d->writeCount(), 0);
    EXPECT_TRUE(d->hasPendingWrite());

    QElapsedTimer t;
    t.start();
    while (d->hasPendingWrite() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(d->writeCount(), 1);

    d->set("cameraSize", 0.5);
    Defaults::flushAll();
    EXPECT_EQ(d->writeCount(), 2);
    EXPECT_EQ(Defaults::atPath("other", dir.filePath("suite.json"))->doubleValue("cameraSize"), 0.5);
}

TEST(Defaults, UnreadableFileIsKeptAsideAndDefaultsUsed) {
    const std::vector<QByteArray> broken = {
        "{not json",
        R"({"format":"velantrix-defaults","version":1,"values":{"a":["i","x"]}})",
        R"({"values":{}})",
        "",
    };
    for (const auto& bytes : broken) {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        auto d = Defaults::atPath("suite", path);
        EXPECT_TRUE(d->keys().isEmpty()) << bytes.constData();
        EXPECT_EQ(d->brokenFileKeptAt(), path + ".broken");
        QFile kept(path + ".broken");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);

        // A second broken file does not overwrite the first one kept aside.
        d.reset();
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        again.write("{still broken");
        again.close();
        EXPECT_EQ(Defaults::atPath("suite", path)->brokenFileKeptAt(), path + ".broken.1");
    }
}

TEST(Defaults, ChangesAreAnnouncedAndRemovalClearsAKey) {
    auto d = Defaults::inMemory("s");
    QSignalSpy spy(d.get(), &Defaults::changed);
    d->set("a", 1);
    d->set("a", 1); // the same value is still a change
    d->remove("a");
    d->remove("a"); // nothing to remove
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(d->contains("a"));
}

TEST(DefaultsSuites, ScratchSuiteIsPrivateEmptyAndSeparate) {
    QTemporaryDir dir;
    FileDefaultsSuites suites(dir.path(), "app.velantrix.Velantrix");
    suites.standard()->set("cameraSize", 0.3);
    suites.standard()->flush();

    auto scratch = suites.scratch("app.velantrix.Velantrix.render");
    ASSERT_TRUE(scratch);
    EXPECT_TRUE(scratch->keys().isEmpty());
    EXPECT_FALSE(scratch->filePath().startsWith(dir.path()));
    scratch->set("cameraSize", 0.9);
    scratch->flush();
    const QFileInfo folder(QFileInfo(scratch->filePath()).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(suites.standard()->doubleValue("cameraSize"), 0.3);

    // Suite names never leave the settings folder.
    EXPECT_EQ(suites.suite("../escape")->filePath(), QString());
    EXPECT_EQ(suites.scratch("../escape"), nullptr);
}

TEST(DefaultsSuites, ScratchSuiteFailsWhenNoPrivateFolderCanBeMade) {
    QTemporaryDir dir;
    FileDefaultsSuites suites(dir.path(), "app.velantrix.Velantrix", dir.filePath("missing/folder"));
    EXPECT_EQ(suites.scratch("app.velantrix.Velantrix.render"), nullptr);
}
