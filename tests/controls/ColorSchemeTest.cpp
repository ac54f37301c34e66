#include "controls/FakePortal.h"
#include "platform/desktop/PortalColorScheme.h"
#include "platform/sim/SimColorScheme.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vx {

TEST(ColorScheme, AppearanceFromPortalValues) {
    struct Row {
        uint scheme, contrast;
        Appearance expected;
    };
    const std::vector<Row> rows{{0, 0, Appearance::light},
                                {1, 0, Appearance::dark},
                                {2, 0, Appearance::light},
                                {1, 1, Appearance::highContrastDark},
                                {2, 1, Appearance::highContrastLight},
                                {0, 1, Appearance::highContrastLight},
                                {7, 0, Appearance::light}};
    for (const auto& r : rows)
        EXPECT_EQ(appearanceFromPortal(r.scheme, r.contrast), r.expected) << r.scheme << "/" << r.contrast;
}

TEST(ColorScheme, SimSchemeAnnouncesOnlyRealChanges) {
    SimColorScheme scheme;
    QSignalSpy spy(&scheme, &ColorScheme::changed);
    scheme.setAppearance(Appearance::light);
    EXPECT_EQ(spy.count(), 0);
    scheme.setAppearance(Appearance::dark);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(scheme.appearance(), Appearance::dark);
}

TEST(ColorScheme, WithoutABusTheSchemeIsLight) {
    PortalColorScheme scheme(QDBusConnection(QStringLiteral("vx-not-connected")));
    EXPECT_EQ(scheme.appearance(), Appearance::light);
}

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->running());
        service = bus->connect(QStringLiteral("vx-portal-service"));
        ASSERT_TRUE(service.registerService(QString::fromLatin1(PortalColorScheme::kService)));
        ASSERT_TRUE(service.registerObject(QString::fromLatin1(PortalColorScheme::kPath), &portal,
                                           QDBusConnection::ExportAllSlots));
    }

    void emitChange(const QString& ns, const QString& key, const QVariant& value) {
        auto msg = QDBusMessage::createSignal(QString::fromLatin1(PortalColorScheme::kPath),
                                              QString::fromLatin1(PortalColorScheme::kInterface),
                                              QStringLiteral("SettingChanged"));
        msg << ns << key << QVariant::fromValue(QDBusVariant(value));
        service.send(msg);
    }

    FakePortalSettings portal;
    std::unique_ptr<PrivateBus> bus;
    QDBusConnection service{QString()};
};

TEST_F(PortalTest, ReadsTheSchemeAndFollowsItsChanges) {
    portal.values[QStringLiteral("org.freedesktop.appearance/color-scheme")] = QVariant::fromValue(uint(1));
    PortalColorScheme scheme(bus->connect(QStringLiteral("vx-portal-client")));
    QSignalSpy spy(&scheme, &ColorScheme::changed);
    EXPECT_EQ(scheme.appearance(), Appearance::light) << "nothing is read before the answer arrives";
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(scheme.appearance(), Appearance::dark);

    emitChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"),
               QVariant::fromValue(uint(1)));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(scheme.appearance(), Appearance::highContrastDark);

    // Other settings and unchanged values are not announced.
    const int before = int(spy.count());
    emitChange(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), QVariant(7));
    emitChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
               QVariant::fromValue(uint(2)));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.count(), before + 1);
    EXPECT_EQ(scheme.appearance(), Appearance::highContrastLight);
}

TEST_F(PortalTest, FirstVersionPortalIsReadThroughRead) {
    portal.hasReadOne = false;
    portal.values[QStringLiteral("org.freedesktop.appearance/color-scheme")] = QVariant::fromValue(uint(1));
    PortalColorScheme scheme(bus->connect(QStringLiteral("vx-portal-client-v1")));
    QSignalSpy spy(&scheme, &ColorScheme::changed);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(scheme.appearance(), Appearance::dark);
}

} // namespace vx
