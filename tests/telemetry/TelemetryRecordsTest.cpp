#include "telemetry/Telemetry.h"

#include <QTimeZone>
#include <csignal>
#include <gtest/gtest.h>

using namespace vx;

namespace {
using Crash = Telemetry::Crash;
using Event = Telemetry::Event;

Event sampleEvent() {
    Event e;
    e.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    e.day = "2026-01-05";
    e.channel = "direct";
    e.version = "1.2.0";
    e.build = "120";
    e.os = "6.1";
    return e;
}
} // namespace

TEST(TelemetryRecords, CrashRecordNamesTypesAndSignals) {
    const struct {
        std::optional<int> type, signal;
        const char *typeName, *signalName;
    } cases[] = {
        {1, SIGSEGV, "EXC_BAD_ACCESS", "SIGSEGV"},
        {4, 15, "EXC_4", "SIG15"},
        {std::nullopt, std::nullopt, "unknown", "unknown"},
        {10, SIGABRT, "EXC_CRASH", "SIGABRT"},
        {12, SIGBUS, "EXC_GUARD", "SIGBUS"},
        {std::nullopt, SIGFPE, "unknown", "SIGFPE"},
    };
    for (const auto& c : cases) {
        const Crash crash = Telemetry::crashRecord("42", c.type, c.signal);
        EXPECT_EQ(crash, (Crash{"42", c.typeName, c.signalName})) << c.typeName << " " << c.signalName;
    }
}

TEST(TelemetryRecords, DayIsTheUtcDate) {
    // Half an hour after local midnight two hours ahead of UTC is still the day before there.
    const QDateTime local(QDate(2026, 3, 1), QTime(0, 30), QTimeZone(2 * 3600));
    EXPECT_EQ(Telemetry::dayString(local), "2026-02-28");
    EXPECT_EQ(Telemetry::dayString(QDateTime(QDate(987, 1, 2), QTime(23, 59), QTimeZone::utc())),
              "0987-01-02");
}

TEST(TelemetryRecords, OsTextIsMajorAndMinorOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"14.5.1", "14.5"}, {"14.5", "14.5"}, {"15.0", "15.0"}, {"6.1.0-18-amd64", "6.1"},
        {"12", "12.0"},     {"05.04", "5.4"}, {"", "0.0"},      {"rolling", "0.0"}};
    for (const auto& [version, text] : cases)
        EXPECT_EQ(Telemetry::osText(version), text) << version;
}

TEST(TelemetryRecords, BodyIsCompactWithEveryKeyInOrder) {
    Event e = sampleEvent();
    EXPECT_EQ(e.body(),
              R"({"v":1,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","day":"2026-01-05",)"
              R"("channel":"direct","version":"1.2.0","build":"120","os":"6.1","features":{},"crashes":[]})");

    e.features = {{"freeze", 3}, {"countdown", 9007199254740993}};
    e.crashes = {{"119", "unknown", "SIGSEGV"}, {"120 \"beta\"", "EXC_4", "SIG15"}};
    const QByteArray body = e.body();
    EXPECT_TRUE(body.endsWith(R"("features":{"countdown":9007199254740993,"freeze":3},)"
                              R"("crashes":[{"version":"119","type":"unknown","signal":"SIGSEGV"},)"
                              R"({"version":"120 \"beta\"","type":"EXC_4","signal":"SIG15"}]})"))
        << body.toStdString();
    EXPECT_EQ(Event::fromJson(body), e);
}

TEST(TelemetryRecords, DisplayTextSortsEveryObjectsKeys) {
    Event e = sampleEvent();
    e.features = {{"window_shown", 1}, {"freeze", 2}};
    e.crashes = {{"119", "unknown", "SIGSEGV"}};
    const QString text = QString::fromUtf8(e.displayText());
    QStringList keys;
    for (const QString& line : text.split('\n'))
        if (const qsizetype colon = line.indexOf("\":"); colon > 0) keys << line.trimmed().section('"', 1, 1);
    EXPECT_EQ(keys, QStringList({"build", "channel", "crashes", "signal", "type", "version", "day",
                                 "features", "freeze", "window_shown", "id", "os", "v", "version"}));
    EXPECT_TRUE(text.contains("\n    \"crashes\": [\n        {\n")) << text.toStdString();
    EXPECT_EQ(Event::fromJson(e.displayText()), e);
}

TEST(TelemetryRecords, StoredCrashListDecodesWholeOrNotAtAll) {
    const QList<Crash> crashes{{"119", "unknown", "SIGSEGV"}, {"120", "EXC_CRASH", "SIGABRT"}};
    EXPECT_EQ(Telemetry::decodeCrashes(Telemetry::encodeCrashes(crashes)), crashes);
    EXPECT_EQ(Telemetry::encodeCrashes({}), "[]");
    const char* broken[] = {
        R"([{"version":"1","type":"unknown","signal":"SIGSEGV"},{"version":"1","type":"unknown"}])",
        R"([{"version":"1","type":"unknown","signal":11}])",
        R"([{"version":"1","type":"unknown","signal":"SIGSEGV"}, 3])",
        R"({"version":"1","type":"unknown","signal":"SIGSEGV"})",
        "not json",
        "",
    };
    for (const char* json : broken)
        EXPECT_TRUE(Telemetry::decodeCrashes(json).isEmpty()) << json;
}

TEST(TelemetryRecords, EventDecodingNeedsEveryKey) {
    const QByteArray body = sampleEvent().body();
    for (const char* key : {"v", "id", "day", "channel", "version", "build", "os", "features", "crashes"}) {
        QByteArray without = body;
        without.replace(QByteArray("\"") + key + "\":", "\"x\":");
        EXPECT_FALSE(Event::fromJson(without)) << key;
    }
    QByteArray fractional = body;
    fractional.replace("\"features\":{}", "\"features\":{\"freeze\":1.5}");
    EXPECT_FALSE(Event::fromJson(fractional));
}

TEST(TelemetryRecords, OnlyHttpsAddressesCount) {
    const struct {
        const char* text;
        bool loopbackAllowed, counts;
    } cases[] = {
        {"https://checkin.velantrix.test/v1", false, true},
        {"", false, false},
        {"http://checkin.velantrix.test/v1", false, false},
        {"HTTPS://checkin.velantrix.test/v1", false, false},
        {"Https://checkin.velantrix.test/v1", false, false},
        {"https://", false, false},
        {"checkin.velantrix.test", false, false},
        {"ftp://checkin.velantrix.test", true, false},
        {"http://127.0.0.1:8080/v1", false, false},
        {"http://127.0.0.1:8080/v1", true, true},
        {"http://checkin.velantrix.test/v1", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Telemetry::configuredEndpoint(c.text, c.loopbackAllowed).has_value(), c.counts) << c.text;
}
