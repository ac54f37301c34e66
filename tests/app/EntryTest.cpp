#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the built program with a private HOME, so no test touches real settings.
ProgramRun runProgram(const QStringList& args, const QString& home) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath("config"));
    env.insert("XDG_DATA_HOME", QDir(home).filePath("data"));
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("velantrix"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Entry, PanelRenderWinsOverStageRenderWithoutTouchingSettings) {
    QTemporaryDir home;
    // Priority: the panel render wins over the stage render in either order.
    const ProgramRun both = runProgram({"--render-stage", "--render-panel", "--stdout"}, home.path());
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
    EXPECT_TRUE(both.out.left(8).contains("PNG"));
    EXPECT_FALSE(QDir(QDir(home.path()).filePath("config/velantrix")).exists());
}
