#include "captions/TranscriptSavePanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx {
namespace {

const std::vector<CaptionLine> kLines{{1.0, "Hello there", CaptionSpeaker::presenter, 2.0}};

struct Panel {
    QStringList saved, failed;
    QPointer<QFileDialog> dialog;

    Panel() {
        dialog = TranscriptSavePanel::open(
            kLines, QDateTime(QDate(2025, 3, 3), QTime(14, 5)), QDir::homePath(),
            {[this](const QString& p) { saved << p; }, [this](const QString& m) { failed << m; }});
    }
    ~Panel() { delete dialog.data(); }
    QString typed() const { return dialog->findChild<QLineEdit*>("fileNameEdit")->text(); }
    // As the presenter picks a format from the list.
    void chooseFormat(int index) {
        auto* list = dialog->findChild<QComboBox*>("fileTypeCombo");
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        Q_EMIT list->textActivated(list->currentText());
    }
    void saveAs(const QString& path) {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog.data())->accept();
    }
};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TranscriptSavePanel, RenamingKeepsTheBase) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Velantrix transcript 2025-03-03 at 14.05.txt", 1, "Velantrix transcript 2025-03-03 at 14.05.srt"},
        {"talk.srt", 0, "talk.txt"},
        {"my.talk.TXT", 1, "my.talk.srt"},
        {"notes", 1, "notes.srt"},
    };
    for (const auto& [name, index, want] : cases)
        EXPECT_EQ(TranscriptSavePanel::renamed(name, index), want) << name;
}

TEST(TranscriptSavePanel, TheFormatSwitchRenamesAndDecidesTheFormat) {
    Panel panel;
    EXPECT_EQ(panel.dialog->windowTitle(), "Save the transcript");
    EXPECT_EQ(panel.typed(), "Velantrix transcript 2025-03-03 at 14.05.txt");
    panel.chooseFormat(1);
    EXPECT_EQ(panel.typed(), "Velantrix transcript 2025-03-03 at 14.05.srt");
    panel.chooseFormat(0);
    EXPECT_EQ(panel.typed(), "Velantrix transcript 2025-03-03 at 14.05.txt");

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("talk.txt");
    panel.chooseFormat(1);
    panel.saveAs(path);
    EXPECT_EQ(panel.saved, QStringList{path});
    EXPECT_TRUE(contents(path).startsWith("1\n00:00:01,000 --> ")) << contents(path).toStdString();
}

TEST(TranscriptSavePanel, AnSrtNameWritesSubtitlesAndAFailureIsReported) {
    QTemporaryDir dir;
    {
        Panel panel;
        const QString path = QDir(dir.path()).filePath("talk.SRT");
        panel.saveAs(path);
        EXPECT_TRUE(contents(path).startsWith("1\n"));
    }
    Panel panel;
    panel.saveAs(QDir(dir.path()).filePath("missing/talk.txt"));
    EXPECT_TRUE(panel.saved.isEmpty());
    ASSERT_EQ(panel.failed.size(), 1);
    EXPECT_TRUE(panel.failed[0].startsWith("Couldn't save the transcript there: "))
        << panel.failed[0].toStdString();
}

} // namespace
} // namespace vx
