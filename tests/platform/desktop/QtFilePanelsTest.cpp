#include "platform/desktop/QtFilePanels.h"

#include "base/Async.h"
#include "base/Defaults.h"
#include "core/AppModel.h"
#include "platform/sim/SimPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Runs a panel task until its dialog is open, lets `answer` act on the dialog, and returns what
// the task gave.
template <class T, class Dialog> T answered(QCoro::Task<T> task, const std::function<void(Dialog&)>& answer) {
    std::optional<T> result;
    spawn([](QCoro::Task<T> t, std::optional<T>* r) -> QCoro::Task<> { r->emplace(co_await std::move(t)); }(
                                                        std::move(task), &result),
          "test");
    Dialog* dialog = nullptr;
    for (int i = 0; i < 200 && !dialog; ++i) {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) dialog = d;
    }
    EXPECT_TRUE(dialog) << "no panel opened";
    if (dialog) answer(*dialog);
    for (int i = 0; i < 200 && !result; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(result) << "the panel's task did not end";
    return result ? *result : T{};
}

} // namespace

TEST(QtFilePanels, TheQuestionAnswersTheButtonChosenAndNothingWhenClosed) {
    QtFilePanels panels;
    const AlertRequest question{
        "Throw this recording away?", "It hasn't been saved anywhere yet.", {"Save It", "Throw Away"}};
    const auto chosen = answered<std::optional<int>, QMessageBox>(panels.ask(question), [](QMessageBox& box) {
        EXPECT_EQ(box.text(), "Throw this recording away?");
        EXPECT_EQ(box.informativeText(), "It hasn't been saved anywhere yet.");
        ASSERT_EQ(box.buttons().size(), 2);
        EXPECT_EQ(box.defaultButton()->text(), "Save It");
        for (QAbstractButton* b : box.buttons())
            if (b->text() == "Throw Away") b->click();
    });
    EXPECT_EQ(chosen, 1);
    const auto closed = answered<std::optional<int>, QMessageBox>(panels.ask(question),
                                                                  [](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(closed, std::nullopt);
}

TEST(QtFilePanels, TheSavePanelShowsTheRequestAndGivesTheChosenFile) {
    QtFilePanels panels;
    QTemporaryDir folder;
    const SavePanelRequest request{"Save the matching captions",
                                   "Subtitles (.srt) timed to this recording.",
                                   folder.path(),
                                   "talk.srt",
                                   "SubRip subtitles",
                                   "srt"};
    const auto chosen = answered<std::optional<QString>, QFileDialog>(
        panels.chooseSaveLocation(request), [&](QFileDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Save the matching captions");
            EXPECT_EQ(d.directory().absolutePath(), QDir(folder.path()).absolutePath());
            EXPECT_EQ(d.selectedNameFilter(), "SubRip subtitles (*.srt)");
            bool message = false;
            for (QLabel* label : d.findChildren<QLabel*>())
                message |= label->text() == "Subtitles (.srt) timed to this recording.";
            EXPECT_TRUE(message) << "the panel's message is not shown";
            EXPECT_EQ(d.selectedFiles(), QStringList{QDir(folder.path()).filePath("talk.srt")});
            QMetaObject::invokeMethod(&d, "accept");
        });
    EXPECT_EQ(chosen, QDir(folder.path()).filePath("talk.srt"));
    const auto cancelled = answered<std::optional<QString>, QFileDialog>(panels.chooseSaveLocation(request),
                                                                         [](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(cancelled, std::nullopt);
}

namespace {
// A home of its own, with the user's folders read from its configuration, while it lives.
class OwnHome {
public:
    OwnHome() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        QDir(dir.path()).mkpath("config");
    }
    ~OwnHome() {
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", config_);
    }
    QTemporaryDir dir;

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray home_, config_;
};
} // namespace

// Without a videos folder the save panel starts at home, never in the folder the program was
// started from.
TEST(QtFilePanels, TheMoviesFolderIsTheUsersVideosFolderOrHome) {
    struct Case {
        const char* what;
        const char* userDirs; // the line of user-dirs.dirs, if any
        const char* made;     // a folder made in the home
        const char* expected; // in the home; empty: the home itself
    };
    const Case cases[] = {
        {"named and there", "XDG_VIDEOS_DIR=\"$HOME/Films\"", "Films", "Films"},
        {"named but not made", "XDG_VIDEOS_DIR=\"$HOME/Films\"", "Videos", ""},
        {"not named, the usual one there", nullptr, "Videos", "Videos"},
        {"none at all", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnHome home;
        const QDir dir(home.dir.path());
        if (c.userDirs) {
            QFile dirs(dir.filePath("config/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(QByteArray(c.userDirs) + '\n');
        }
        if (c.made) dir.mkpath(c.made);
        EXPECT_EQ(QtFilePanels().userFolder(UserFolder::videos), QDir::cleanPath(dir.filePath(c.expected)));
    }
}

namespace {
// The folder the open or save panel showing now started in; the panel is then cancelled.
QString panelFolder(QCoro::Task<> opening) {
    spawn(std::move(opening), "chooser");
    QFileDialog* panel = nullptr;
    for (int i = 0; i < 200 && !panel; ++i) {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) panel = d;
    }
    if (!panel) return "no panel";
    const QString folder = panel->directory().absolutePath();
    panel->reject();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return folder;
}
} // namespace

// Each chooser of the presenter's files starts in the desktop's folder of its kind, and at home
// when that folder is missing; never in the folder the program was started from.
TEST(QtFilePanels, EveryChooserStartsInTheFolderOfItsKindOrHome) {
    SimPlatform sim;
    Platform platform = sim.platform();
    platform.filePanels = std::make_shared<QtFilePanels>();
    AppModel model(platform, Services::make(platform), {"velantrix"}, sim.defaults->standard());
    IdleMedia& media = model.idleMedia();
    struct Chooser {
        const char* what;
        const char* key;   // in user-dirs.dirs
        const char* usual; // the folder's name when none is named
        std::function<QCoro::Task<>()> open;
    };
    const Chooser choosers[] = {
        {"hold music", "XDG_MUSIC_DIR", "Music", [&] { return media.chooseMusicTrack(); }},
        {"idle picture", "XDG_PICTURES_DIR", "Pictures", [&] { return media.chooseIdleImage(); }},
        {"idle background or video", "XDG_PICTURES_DIR", "Pictures",
         [&] { return media.chooseIdleBackground(); }},
        {"presenter photo", "XDG_PICTURES_DIR", "Pictures", [&] { return media.choosePresenterPhoto(); }},
        {"transcript", "XDG_DOCUMENTS_DIR", "Documents",
         [&] {
             return model.keepTranscript({{1.0, "Hello", CaptionSpeaker::presenter, 2.0}}, QDateTime());
         }},
    };
    // A named folder lies one level deeper than the home, so a panel that starts in its parent
    // shows too.
    enum Folder { none, named, usual };
    struct Case {
        const char* what;
        bool isNamed; // user-dirs.dirs names "Files/Mine"
        Folder made;
        Folder expected; // none: the home
    };
    const Case cases[] = {
        {"named and there", true, named, named},
        {"named but not made", true, usual, none},
        {"not named, the usual one there", false, usual, usual},
        {"none at all", false, none, none},
    };
    for (const Chooser& chooser : choosers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chooser.what) + ", " + c.what);
            OwnHome home;
            const QDir dir(home.dir.path());
            const auto folder = [&](Folder f) -> QString {
                return f == named ? "Files/Mine" : f == usual ? chooser.usual : "";
            };
            if (c.isNamed) {
                QFile dirs(dir.filePath("config/user-dirs.dirs"));
                ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
                dirs.write(QStringLiteral("%1=\"$HOME/Files/Mine\"\n").arg(chooser.key).toUtf8());
            }
            if (c.made != none) dir.mkpath(folder(c.made));
            EXPECT_EQ(panelFolder(chooser.open()).toStdString(),
                      QDir::cleanPath(dir.filePath(folder(c.expected))).toStdString());
        }
    }
}
