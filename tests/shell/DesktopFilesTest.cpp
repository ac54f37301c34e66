#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// The source tree comes from CTest's environment.
QString desktopFile(const char* name) {
    const QString source = qEnvironmentVariable("VX_SOURCE_DIR");
    EXPECT_FALSE(source.isEmpty()) << "VX_SOURCE_DIR names the source tree (CTest sets it)";
    return source + QStringLiteral("/resources/desktop/") + QString::fromLatin1(name);
}

// Runs a validator; skips when it is not installed.
void expectValid(const char* tool, QStringList arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) GTEST_SKIP() << tool << " is not installed, so the file was not validated";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    ASSERT_TRUE(run.waitForFinished(30000)) << tool;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << tool;
    EXPECT_EQ(run.exitCode(), 0) << tool << ":\n" << run.readAll().toStdString();
}

} // namespace

TEST(DesktopFiles, EntryIsValid) {
    expectValid("desktop-file-validate", {desktopFile("app.velantrix.Velantrix.desktop")});
}

TEST(DesktopFiles, MetainfoIsValid) {
    expectValid("appstreamcli",
                {"validate", "--no-net", desktopFile("app.velantrix.Velantrix.metainfo.xml")});
}

TEST(DesktopFiles, IconDraws) {
    QSvgRenderer icon(desktopFile("app.velantrix.Velantrix.svg"));
    ASSERT_TRUE(icon.isValid());
    EXPECT_EQ(icon.defaultSize(), QSize(128, 128));
}
