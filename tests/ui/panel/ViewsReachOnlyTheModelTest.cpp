#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The views talk to the model alone: the services and the platform stay behind its accessors.
TEST(Views, ReachNoServiceButThroughTheModel) {
    const QString root = qEnvironmentVariable("VX_SOURCE_DIR") + QStringLiteral("/src/ui");
    const QRegularExpression reach(QStringLiteral(R"(\b(services|platform)\(\))"));
    QStringList found;
    int files = 0;
    for (QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        int number = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            ++number;
            if (reach.match(QString::fromUtf8(line)).hasMatch())
                found << QStringLiteral("%1:%2").arg(file.fileName()).arg(number);
        }
    }
    EXPECT_GT(files, 0) << "no views under " << root.toStdString();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
