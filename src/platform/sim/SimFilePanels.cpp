#include "platform/sim/SimFilePanels.h"
#include "base/Async.h"

#include <stdexcept>

namespace vx {

QCoro::Task<std::optional<QString>> SimFilePanels::chooseSaveLocation(SavePanelRequest request) {
    panels.push_back(request);
    if (onShow) onShow();
    while (holding && clock)
        co_await sleepFor(clock, 0.1);
    if (locations.empty()) throw std::logic_error("unexpected save panel: " + request.title.toStdString());
    auto answer = locations.front();
    locations.pop_front();
    co_return answer;
}

QCoro::Task<std::optional<int>> SimFilePanels::ask(AlertRequest request) {
    alerts.push_back(request);
    if (onShow) onShow();
    if (answers.empty()) throw std::logic_error("unexpected question: " + request.message.toStdString());
    auto answer = answers.front();
    answers.pop_front();
    co_return answer;
}

} // namespace vx
