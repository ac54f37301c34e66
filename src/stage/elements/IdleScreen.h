#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace vx {

// The idle screen's slice of the stage settings.
struct IdleLook {
    QString idleTitle;
    QString idleSubtitle;
    QImage idleImage; // none: the program's own logo
    bool idleLogoHidden = false;
    QImage idleBackground;
    std::optional<QUrl> idleBackgroundVideo;
    double idleBackgroundShade = 0.38;
    QString countdownTitle = QStringLiteral("Starting soon");
    bool operator==(const IdleLook&) const = default;
};

// What the stage shows while nothing is on it: a background picture or video under a scrim, and
// a column of logo, title, countdown and subtitle. The background lies under the picture, the
// column over it; both hide while a picture shows.
class IdleScreen {
public:
    IdleScreen(const StageState& stage, std::shared_ptr<Clock> clock);

    const Layer::Ptr& idleBackgroundLayer() const { return background_; }
    const Layer::Ptr& idleVideoLayer() const { return video_; }
    const Layer::Ptr& idleImageLayer() const { return image_; }
    const TextLayer::Ptr& idleTitleLayer() const { return title_; }
    const TextLayer::Ptr& idleSubtitleLayer() const { return subtitle_; }
    const TextLayer::Ptr& countdownLayer() const { return countdown_; }

    // Whether the look changed; the owner lays the idle screen out again then. A new video
    // drops the old one's pictures at once.
    bool apply(const IdleLook& look);
    const IdleLook& look() const { return look_; }
    // Lays the screen out over `backdrop`, the column no lower than `cardTop`.
    void layout(const QColor& backdrop, double cardTop);

    // The countdown's end, none for no countdown.
    const std::optional<QDateTime>& countdownEnd() const { return countdownEnd_; }
    void setCountdownEnd(std::optional<QDateTime> end) { countdownEnd_ = std::move(end); }
    // The digits shown; none without a countdown or once it has run out.
    std::optional<QString> countdownText() const;

    bool hasBackground() const;
    QColor textColour(const QColor& backdrop) const;

    // The background video is decoded elsewhere: its file changes through onVideoChange, it plays
    // while onVideoPlaying says so, and its poster and frames come back here.
    std::function<void(const std::optional<QUrl>&)> onVideoChange;
    std::function<void(bool)> onVideoPlaying;
    // Whether the poster was taken (a video is chosen); the owner lays the screen out then.
    bool setVideoPoster(const QImage& poster);
    void setVideoFrame(const QImage& frame);

private:
    void videoChanged();
    void setVideoPlaying(bool playing);

    const StageState& stage_;
    std::shared_ptr<Clock> clock_;
    const Layer::Ptr background_ = Layer::make();
    const Layer::Ptr video_ = Layer::make();
    const Layer::Ptr scrim_ = Layer::make();
    const Layer::Ptr image_ = Layer::make();
    const TextLayer::Ptr title_ = TextLayer::make();
    const TextLayer::Ptr subtitle_ = TextLayer::make();
    const TextLayer::Ptr countdown_ = TextLayer::make();
    IdleLook look_;
    std::optional<QDateTime> countdownEnd_;
    QImage videoPoster_;
    bool videoPlaying_ = false;
};

} // namespace vx
