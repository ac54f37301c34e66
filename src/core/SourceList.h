#pragma once
#include "core/StageHost.h"
#include "base/Async.h"
#include "base/Lifetime.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <memory>

namespace vx {

// The source list: the displays and windows that can go on stage, read from the capture service
// with this program, hidden applications and small windows left out, windows sorted by
// application and title. Main thread only.
class SourceList {
public:
    // What the privacy guard hides of a new answer of the capture service.
    struct Hidden {
        QSet<QString> appIds;
        bool changed = false; // the hidden processes changed
    };

    // What the source list needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual const std::optional<QString>& errorMessage() const = 0;
        virtual void setSources(QList<StageSource> sources) = 0;
        virtual bool hasScreenAccess() const = 0;
        virtual void setHasScreenAccess(bool allowed) = 0;
        // A reload begins: the main timer starts its wait for the next one afresh.
        virtual void sourcesReloading() = 0;
        // The privacy guard's part: what it hides of the answer, then guarding what is on stage.
        virtual Hidden takeContent(const ShareableContent& content) = 0;
        virtual QCoro::Task<> applyGuard(bool hiddenChanged) = 0;

    protected:
        ~Host() = default;
    };

    // `sample`: the render modes' model, which never reads the system's list.
    SourceList(Host& host, const Platform& platform, bool sample);

    // Reloads run one after another: whoever awaits one finds a list read after its call.
    QCoro::Task<> reload();

private:
    Host& host_;
    Platform platform_;
    bool sample_;
    // Shared so a reload still waiting for its turn survives the list.
    std::shared_ptr<AsyncMutex> reloads_ = std::make_shared<AsyncMutex>();
    // Reloads asked for, and the newest of them that a reload begun since has served.
    quint64 asked_ = 0;
    quint64 served_ = 0;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
