#pragma once
#include "platform/CrashDiagnostics.h"

namespace vx {

// Scripted crash reports: tests hand over what an earlier run left behind.
class SimCrashDiagnostics final : public CrashDiagnostics {
public:
    void subscribe(QString build, Handler handler) override {
        subscribedBuild = std::move(build);
        handler_ = std::move(handler);
    }
    // Passes reports to the subscriber, as the next launch would; nothing without one.
    void deliver(std::vector<CrashReport> reports) {
        if (handler_) handler_(std::move(reports));
    }
    std::optional<QString> subscribedBuild;

private:
    Handler handler_;
};

} // namespace vx
