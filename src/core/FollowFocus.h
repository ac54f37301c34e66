#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Async.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

namespace vx {

// Follow focus: the window the presenter brings to the front follows onto the stage by itself.
// And the stage window's place right behind a meeting application's front window, so it heads the
// meeting's share list. Main thread only.
class FollowFocus {
public:
    // What follow focus needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual bool following() const = 0;
        virtual bool hasScreenAccess() const = 0;
        virtual bool isGuardedApp(const std::optional<QString>& appId) const = 0;
        virtual bool isCompanion(std::uint32_t window) const = 0;
        // The privacy guard's veil: whether it is up, over which window and since when.
        virtual bool veiled() const = 0;
        virtual std::optional<std::uint32_t> veilWindow() const = 0;
        virtual double veiledAt() const = 0;
        virtual void veil(std::optional<std::uint32_t> window) = 0;
        virtual void unveil() = 0;
        virtual void showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                                      const QString& name, bool onList) = 0;
        virtual QCoro::Task<> show(StageSource source, std::optional<StageSettings::Transition> transition,
                                   bool keepFollowing) = 0;
        // The stage window, once it exists.
        virtual QWidget* stageWindow() const = 0;

    protected:
        ~Host() = default;
    };

    FollowFocus(Host& host, const Platform& platform, const StageSettings& settings);

    // What is in front for follow focus: nothing to follow, a guarded application, or a window.
    struct FrontAnswer {
        enum class Kind { none, guarded, window };
        Kind kind = Kind::none;
        std::uint32_t window = 0;
        bool operator==(const FrontAnswer&) const = default;
    };
    FrontAnswer frontWindow() const;

    // Another application came to the front.
    void appActivated(const RunningApplication& application);
    // The main timer's look at the front window (at most every 0.4 s).
    void checkFollow();
    // Starts a follow task after 0.15 s, cancelling the one still waiting.
    void startFollowTask();
    // A follow task is on its way.
    bool taskRunning() const { return followTask_.has_value(); }

    // The stage window right behind the front application's front window, else in front.
    void bringStageForward();
    void keepStageFirstInShareList(const RunningApplication& app);

    // Application ids whose windows never count as the front window, and of meeting applications.
    static bool isIgnoredFrontApp(const QString& appId);
    static bool isMeetingApp(const QString& appId);

private:
    QCoro::Task<> followFront(CancelToken token);
    void reportPrivateFront(const QString& name);
    QCoro::Task<> orderStageBelow(RunningApplication app, CancelToken token);
    std::optional<std::uint32_t> currentWindowID() const;
    // The front window of an application with at least that size.
    std::optional<std::uint32_t> frontWindowOf(qint64 pid, double minWidth, double minHeight) const;

    Host& host_;
    Platform platform_;
    const StageSettings& settings_;
    // The running follow-focus and share-list tasks; each is cancelled before a successor starts.
    std::optional<CancelToken> followTask_;
    std::optional<CancelToken> shareListTask_;
    double lastFollowCheck_ = -1e9;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
