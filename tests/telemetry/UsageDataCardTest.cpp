#include "telemetry/UsageDataCard.h"

#include "controls/Footnote.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "controls/Theme.h"
#include "platform/sim/SimPlatform.h"
#include "telemetry/Telemetry.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct CardRig {
    SimPlatform sim;
    Telemetry telemetry{sim.platform(), Telemetry::Config{.endpoint = "https://checkin.velantrix.test/v1",
                                                          .version = "1.2.0",
                                                          .build = "120"}};
    Theme theme{sim.clock, sim.reduceMotion};

    std::unique_ptr<UsageDataCard> card(bool compact) {
        auto c = std::make_unique<UsageDataCard>(telemetry, compact);
        theme.attach(c.get());
        c->resize(600, 400);
        c->show();
        return c;
    }
    QJsonObject shown(UsageDataCard& card) {
        return QJsonDocument::fromJson(card.eventView()->text().toUtf8()).object();
    }
};

} // namespace

TEST(UsageDataCard, TheSwitchIsTheReportersChoiceAndTheRecordFollowsIt) {
    CardRig rig;
    rig.telemetry.setEnabled(true);
    rig.telemetry.count(Telemetry::Feature::freeze);
    auto card = rig.card(false);
    EXPECT_EQ(card->eventButton()->title(), "See What's Sent");
    EXPECT_FALSE(card->eventView()->isVisible());
    card->eventButton()->click();
    EXPECT_EQ(card->eventButton()->title(), "Hide What's Sent");
    EXPECT_EQ(card->eventButton()->symbol(), "eye.slash");
    QJsonObject record = rig.shown(*card);
    EXPECT_EQ(record["features"].toObject()["freeze"].toInt(), 1);
    // Before the first check-in no channel is set.
    EXPECT_EQ(record["channel"].toString(), "other");
    // Keys are sorted for reading.
    EXPECT_LT(card->eventView()->text().indexOf("\"build\""), card->eventView()->text().indexOf("\"v\""));

    // Switching off deletes what waited, and the record shown says so at once.
    card->switchRow()->click();
    EXPECT_FALSE(rig.telemetry.enabled());
    record = rig.shown(*card);
    EXPECT_TRUE(record["features"].toObject().isEmpty());
    EXPECT_TRUE(record["crashes"].toArray().isEmpty());
    EXPECT_EQ(record["id"].toString().size(), 36);
    EXPECT_EQ(rig.sim.defaults->standard()->boolValue("telemetryEnabled").value_or(true), false);
}

TEST(UsageDataCard, TheBetaNoteShowsOnlyOnTheBetaChannelAndTheCompactFormStaysNarrow) {
    CardRig rig;
    auto compact = rig.card(true);
    EXPECT_LE(compact->width(), UsageDataCard::kCompactMaxWidth);
    EXPECT_EQ(compact->eventButton(), nullptr);
    EXPECT_FALSE(compact->betaNote()->isVisible());
    rig.telemetry.setChannel("direct");
    EXPECT_FALSE(compact->betaNote()->isVisible());
    rig.telemetry.setChannel(Telemetry::kBetaChannel);
    EXPECT_TRUE(compact->betaNote()->isVisible());
    EXPECT_TRUE(rig.telemetry.enabled());
    EXPECT_TRUE(compact->switchRow()->isOn());
}
