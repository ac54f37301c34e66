#include "shell/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LoginItem, OnWritesAnAutostartEntryOffRemovesIt) {
    QTemporaryDir config;
    const QString entry = config.filePath("autostart/app.velantrix.Velantrix.desktop");
    LoginItem item(entry, "/opt/Velantrix 1/bin/velantrix");
    EXPECT_FALSE(item.isOn());
    QSignalSpy changed(&item, &LoginItem::isOnChanged);

    item.setOn(true);
    EXPECT_TRUE(item.isOn());
    EXPECT_EQ(item.problem(), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(readAll(entry), QByteArray("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Velantrix\n"
                                         "Exec=\"/opt/Velantrix 1/bin/velantrix\" --at-login\n"
                                         "Icon=app.velantrix.Velantrix\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(LoginItem(entry, "/elsewhere").isOn()) << "a new item reads the entry";

    item.setOn(false);
    EXPECT_FALSE(item.isOn());
    EXPECT_FALSE(QFile::exists(entry));
    item.setOn(false);
    EXPECT_EQ(item.problem(), std::nullopt) << "removing what is not there succeeds";
    EXPECT_EQ(changed.count(), 2);
}

TEST(LoginItem, ExecArgumentQuotesAndEscapes) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"/usr/bin/velantrix", R"("/usr/bin/velantrix")"},
        {"/home/a b/velantrix", R"("/home/a b/velantrix")"},
        {"/tmp/$HOME/`id`/v", R"("/tmp/\\$HOME/\\`id\\`/v")"},
        {"/tmp/say \"hi\"/v", R"("/tmp/say \\"hi\\"/v")"},
        {"/tmp/back\\slash/v", R"("/tmp/back\\\\slash/v")"},
        {"/tmp/100%/v %f", R"("/tmp/100%%/v %%f")"},
        {"/tmp/it's;&|<>*?#()~/v", R"("/tmp/it's;&|<>*?#()~/v")"},
        {"velantrix", std::nullopt},
        {"/tmp/line\nbreak", std::nullopt},
        {"/tmp/tab\there", std::nullopt},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(LoginItem::execArgument(QString::fromUtf8(program)), exec) << program;
}

TEST(LoginItem, WrittenEntryIsValidForAwkwardPaths) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir config;
    const QString entry = config.filePath("app.velantrix.Velantrix.desktop");
    LoginItem item(entry, "/tmp/a \"b\" $c `d` \\e 50%/velantrix");
    item.setOn(true);
    ASSERT_TRUE(item.isOn());
    QProcess check;
    check.start(validator, {entry});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    EXPECT_TRUE(check.readAllStandardOutput().isEmpty());
}

TEST(LoginItem, RefusedChangeShowsTheProblemUntilOneSucceeds) {
    QTemporaryDir config;
    const QString folder = config.filePath("autostart");
    writeFile(folder, "a file where the folder belongs");
    LoginItem item(folder + "/app.velantrix.Velantrix.desktop", "/usr/bin/velantrix");
    QSignalSpy problem(&item, &LoginItem::problemChanged);

    item.setOn(true);
    EXPECT_FALSE(item.isOn());
    EXPECT_EQ(item.problem(), QString::fromUtf8(LoginItem::kRefused));

    QFile::remove(folder);
    item.setOn(true);
    EXPECT_TRUE(item.isOn());
    EXPECT_EQ(item.problem(), std::nullopt);
    EXPECT_EQ(problem.count(), 2);

    // A program path that cannot be written in an Exec line is refused too.
    LoginItem relative(config.filePath("other.desktop"), "relative/path");
    relative.setOn(true);
    EXPECT_FALSE(relative.isOn());
    EXPECT_TRUE(relative.problem().has_value());
}

TEST(LoginItem, HiddenOrSwitchedOffEntriesReadOff) {
    QTemporaryDir config;
    const QString entry = config.filePath("e.desktop");
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nExec=velantrix\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", false},
        {"[Desktop Entry]\nHidden=false\n[Desktop Action x]\nHidden=true\n", true},
        {"", false},
        {"Exec=velantrix\n", false},
        {"[Desktop Action x]\nExec=velantrix\n", false},
    };
    for (const auto& [text, on] : cases) {
        writeFile(entry, text);
        EXPECT_EQ(LoginItem(entry, "/usr/bin/velantrix").isOn(), on) << text;
    }
}
