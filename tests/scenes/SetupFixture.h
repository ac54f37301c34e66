#pragma once
#include "base/Defaults.h"
#include "platform/sim/SimPlatform.h"
#include "privacy/PrivacyList.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace vx {

// The live set-up a profile mirrors, on in-memory application defaults.
class SetupFixture : public ::testing::Test {
protected:
    SimPlatform sim;
    std::shared_ptr<Defaults> defaults = Defaults::inMemory(QStringLiteral("app"));
    std::unique_ptr<StageSettings> settings = std::make_unique<StageSettings>(defaults, sim.paths);
    std::unique_ptr<SceneStore> scenes = std::make_unique<SceneStore>(defaults);
    std::unique_ptr<PrivacyList> privacy = std::make_unique<PrivacyList>(defaults);
    PinSlots pins;
    // How many times each key was written.
    QHash<QString, int> writes;

    void SetUp() override {
        QObject::connect(defaults.get(), &Defaults::changed, [this](const QString& key) { ++writes[key]; });
    }

    void store(const QString& key, const QByteArray& json) { defaults->set(key, json); }
    QJsonArray stored(const QString& key) const {
        return QJsonDocument::fromJson(defaults->dataValue(key).value_or(QByteArray())).array();
    }
    QVariantList keptAside(const QString& key) const {
        return defaults->arrayValue(key + QStringLiteral(".unreadable")).value_or(QVariantList());
    }

    DemoProfile snapshot(const QUuid& id = QUuid::createUuid(),
                         const QString& name = QStringLiteral("Live")) {
        return DemoProfile::capture(id, name, *settings, scenes->scenes(), pins, *privacy);
    }
    std::unique_ptr<ProfileStore> loadProfiles(ProfileStore::Writes writes = ProfileStore::Writes::saved) {
        return std::make_unique<ProfileStore>(
            defaults, [this] { return snapshot(QUuid::createUuid(), QStringLiteral("Default")); }, writes);
    }
    // A scene named `name` of the settings as they are, on the idle screen.
    StageScene scene(const QString& name) const { return StageScene::capture(name, *settings, std::nullopt); }
};

} // namespace vx
