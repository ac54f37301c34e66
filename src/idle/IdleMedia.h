#pragma once
#include "base/Lifetime.h"
#include "model/StageSettings.h"
#include "base/SerialQueue.h"
#include "platform/FilePanels.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

struct Platform;
class AppPaths;
class Clock;
class SoundFileDecoder;
class VideoLoopDecoder;

// What an imported file is for; the name of each kind begins its copies' names.
enum class MediaKind { idle, background, presenter, logo, music };
QString mediaKindName(MediaKind kind);

// What the open panel offers for a kind: the accepted types, the message it shows and the
// presenter's folder it starts in.
struct FileChoice {
    MediaKind kind;
    QStringList mimeTypes;
    QString message;
    UserFolder folder;
};
FileChoice fileChoice(MediaKind kind);

// One built-in idle background: a looping video and a still inside the application.
struct BuiltInBackground {
    const char* id;
    const char* name;
};
inline constexpr std::array<BuiltInBackground, 10> builtInBackgrounds{{{"ember", "Ember"},
                                                                       {"dusk", "Dusk"},
                                                                       {"aurora", "Aurora"},
                                                                       {"ocean", "Ocean"},
                                                                       {"stardust", "Stardust"},
                                                                       {"silk", "Silk"},
                                                                       {"horizon", "Horizon"},
                                                                       {"ripples", "Ripples"},
                                                                       {"bokeh", "Bokeh"},
                                                                       {"graphite", "Graphite"}}};

// The idle screen's media: pictures, videos and sounds the presenter picks are copied into the
// media folder, checked off the main thread, and only then named in the settings; the copy they
// replace is removed afterwards, unless another profile still names it.
class IdleMedia {
public:
    // Runs the open panel; none when it is cancelled.
    using ChooseFile = std::function<QCoro::Task<std::optional<QString>>(FileChoice)>;
    // The imported names that other profiles than the active one still use.
    using NamesInUse = std::function<QSet<QString>()>;

    IdleMedia(StageSettings& settings, const Platform& platform, ChooseFile chooseFile,
              NamesInUse namesInUse);
    ~IdleMedia();
    IdleMedia(const IdleMedia&) = delete;
    IdleMedia& operator=(const IdleMedia&) = delete;

    // The status line.
    std::function<void(const QString&)> onError;
    // A choice of a kind went through: the line its last refusal put up may go, if still shown.
    std::function<void(const QString&)> onErrorMended;

    QCoro::Task<> chooseIdleImage();
    QCoro::Task<> setIdleLogo(StageSettings::IdleLogo logo);
    QCoro::Task<> chooseIdleBackground();
    void setBuiltinBackground(const QString& id);
    void clearIdleBackground() { clearMedia(MediaKind::background); }
    QCoro::Task<> choosePresenterPhoto();
    void clearPresenterPhoto() { clearMedia(MediaKind::presenter); }
    QCoro::Task<> choosePresenterLogo();
    void clearPresenterLogo() { clearMedia(MediaKind::logo); }
    QCoro::Task<> chooseMusicTrack();
    void setBuiltinMusic(const QString& id);

    // Runs the panel for `kind` and makes a checked copy; gives its name, or none when cancelled
    // or refused (the reason is on the status line). The settings are left alone.
    QCoro::Task<std::optional<QString>> importFile(MediaKind kind);
    // Deletes an imported copy, unless the name is empty, built in, or used by another profile.
    void removeImportedFile(const QString& name);
    // Empties the setting of `kind` and removes its copy.
    void clearMedia(MediaKind kind);
    // The media name the setting of `kind` holds now.
    QString mediaName(MediaKind kind) const;

    static constexpr qint64 kMostPictureBytes = qint64(100) << 20;
    static constexpr qint64 kMostMovieBytes = qint64(2) << 30;

private:
    // A copy made, or why not.
    struct Import {
        std::optional<QString> name;
        QString refusal; // for the status line; empty when cancelled
    };
    QCoro::Task<Import> importChecked(MediaKind kind);
    // Imports a file for `kind` and names it in its setting; false when nothing changed. A refused
    // file keeps the earlier choice and its copy.
    QCoro::Task<bool> chooseInto(MediaKind kind);
    void assign(MediaKind kind, const QString& name);
    void replaceWith(MediaKind kind, const QString& name);
    void report(const QString& line);
    void refused(MediaKind kind, const QString& line);
    void mended(MediaKind kind);

    StageSettings& settings_;
    std::shared_ptr<AppPaths> paths_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SoundFileDecoder> sound_;
    std::shared_ptr<VideoLoopDecoder> video_;
    std::unique_ptr<SerialQueue> work_;
    ChooseFile chooseFile_;
    NamesInUse namesInUse_;
    // Per kind; raised by every change of its setting, so an import overtaken meanwhile gives up.
    std::array<int, 5> generation_{};
    // Per kind: the line of its last refusal, until a choice of that kind goes through.
    std::array<QString, 5> refusal_;
    Lifetime lifetime_;
};

} // namespace vx
