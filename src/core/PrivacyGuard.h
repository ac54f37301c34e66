#pragma once
#include "model/StageSource.h"
#include "platform/ContentFilter.h"
#include "platform/Platform.h"
#include "privacy/PrivateBadge.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <optional>
#include <vector>

namespace vx {

class CaptureEngine;
class PrivacyList;
class StageSettings;
class StageView;

// The privacy guard as the stage model runs it: which applications are left out of captures,
// whether a guarded window may go on stage, the veil over the stage and the badge over a private
// window. Main thread only.
class PrivacyGuard {
public:
    // What the guard needs of the model.
    class Host {
    public:
        virtual const std::optional<StageSource>& current() const = 0;
        virtual bool frozen() const = 0;
        virtual bool guardPaused() const = 0;
        virtual const QSet<QString>& mutedPrivacy() const = 0;
        virtual const std::optional<QString>& errorMessage() const = 0;
        virtual void setErrorMessage(std::optional<QString> message) = 0;
        virtual StageView* stageView() const = 0;
        virtual QCoro::Task<> takeOffStage(bool animated) = 0;
        virtual QCoro::Task<> recaptureDisplay(CaptureDisplay display) = 0;

    protected:
        ~Host() = default;
    };

    PrivacyGuard(Host& host, const Platform& platform, const PrivacyList& list, const StageSettings& settings,
                 CaptureEngine& engine);

    // --- the guarded applications
    bool isGuardedApp(const std::optional<QString>& appId) const;
    // Let on stage for now, or the guard paused.
    bool isMuted(const QString& key) const;
    QSet<QString> unmutedGuardedIDs(const QSet<QString>& ids) const;
    // A display capture without this program, the hidden applications and, in quiet mode, the
    // notification banners.
    ContentFilter displayFilter(const CaptureDisplay& display) const;

    // What a new answer of the capture service hides: the application ids left out, and whether
    // the hidden processes changed.
    struct Hidden {
        QSet<QString> appIds;
        bool changed = false;
    };
    Hidden takeContent(const ShareableContent& content);
    // After a source reload: a guarded window comes off stage, a display gets a new filter when
    // the hidden applications changed, and a hold ends.
    QCoro::Task<> applyGuard(bool hiddenChanged);

    // --- the veil and the badge
    // Veils the stage for a private window (`window`, when known, is tried again later).
    void veil(std::optional<std::uint32_t> window);
    void unveil();
    void reportPrivateApp(const QString& name);
    // A guarded window asked to go on stage: veils the stage and badges the window; `detail`
    // names its application when the window's owner has no name.
    void refuseWindow(const CaptureWindow& window, const QString& detail);
    void showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                          const QString& name, bool onList);
    // Shows the veil state on the stage view.
    void showVeil();
    // Private browser tabs are matched by the guard's own check, not built yet: nothing on stage
    // is blurred for a tab.
    void checkSites();
    // The tab check's answer: a private tab shows, so the stage is veiled for it.
    void setSiteHidden(bool hidden);
    // The guard's look at a display on stage, not built yet; a tick does nothing for it.
    void checkGuard();
    // Holds the picture because a guarded window may show; `endHold` lets it go again.
    void hold();
    void endHold();

    bool veiled() const { return veiled_; }
    bool siteHidden() const { return siteHidden_; }
    bool held() const { return guardHold_; }
    const std::optional<std::uint32_t>& badgedWindow() const { return badgedWindow_; }
    const std::optional<std::uint32_t>& veilWindow() const { return veilWindow_; }
    double veiledAt() const { return veiledAt_; }
    const std::optional<RunningApplication>& ownApp() const { return ownApp_; }
    const std::vector<RunningApplication>& hiddenApps() const { return hiddenApps_; }
    const QSet<qint64>& hiddenPIDs() const { return hiddenPIDs_; }
    PrivateBadge& badge() { return badge_; }

private:
    Host& host_;
    Platform platform_;
    const PrivacyList& list_;
    const StageSettings& settings_;
    CaptureEngine& engine_;
    PrivateBadge badge_;

    bool veiled_ = false;
    bool siteHidden_ = false;
    bool guardHold_ = false;
    std::optional<std::uint32_t> badgedWindow_;
    std::optional<std::uint32_t> veilWindow_;
    double veiledAt_ = -1e9;
    std::optional<RunningApplication> ownApp_;
    std::vector<RunningApplication> hiddenApps_;
    QSet<qint64> hiddenPIDs_;
    std::vector<RunningApplication> notificationApps_;
};

} // namespace vx
