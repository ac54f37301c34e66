#pragma once
#include "base/Clock.h"
#include "platform/FilePanels.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace vx {

// Scripted panels: each panel or question takes the next scripted answer and is recorded. One
// without a scripted answer throws, so a test never loops on a panel it did not expect.
class SimFilePanels final : public FilePanels {
public:
    QCoro::Task<std::optional<QString>> chooseSaveLocation(SavePanelRequest request) override;
    QCoro::Task<std::optional<int>> ask(AlertRequest request) override;
    void reveal(QStringList files) override { revealed.push_back(std::move(files)); }
    QString userFolder(UserFolder kind) const override {
        const auto found = folders.find(kind);
        return found == folders.end() ? QString() : found->second;
    }

    // Runs as each panel or question shows, before it takes its answer.
    std::function<void()> onShow;
    // While set, a save panel that shows waits for its answer (the presenter has not chosen yet).
    bool holding = false;
    std::shared_ptr<Clock> clock;                 // what a held panel waits on
    std::map<UserFolder, QString> folders;        // none: the panel's own choice
    std::deque<std::optional<QString>> locations; // none: the panel is cancelled
    std::deque<std::optional<int>> answers;       // none: the question is closed
    std::vector<SavePanelRequest> panels;
    std::vector<AlertRequest> alerts;
    std::vector<QStringList> revealed;
};

} // namespace vx
