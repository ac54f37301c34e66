#include "scenes/LastSetupRestore.h"

#include "privacy/GuardedApp.h"

namespace vx {

QCoro::Task<> restoreLastSetup(LastSetupHost* host, Lifetime::Token alive) {
    const std::optional<LastSetup> setup = host->takeLastSetup();
    if (!setup) co_return;
    if (setup->cameraOn) host->switchCameraOn();
    if (!setup->source) co_return;
    co_await host->reloadSources();
    if (!alive) co_return;
    if (const auto source = host->resolvePin(*setup->source)) {
        co_await host->show(*source);
        co_return;
    }
    if (const auto app = host->guardedApp(*setup->source)) {
        host->setErrorMessage(onPrivacyList(*app) + QStringLiteral(", so it stays off stage."));
        co_return;
    }
    host->setErrorMessage(setup->source->title + QStringLiteral(" isn't open right now."));
}

} // namespace vx
