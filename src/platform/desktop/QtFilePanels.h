#pragma once
#include "platform/FilePanels.h"

namespace vx {

// Qt's own file panel and message box, brought to the front as window-modal panels that the caller
// awaits; the file viewer through the desktop's FileManager1 service, else the folder is opened.
class QtFilePanels final : public FilePanels {
public:
    QCoro::Task<std::optional<QString>> chooseSaveLocation(SavePanelRequest request) override;
    QCoro::Task<std::optional<int>> ask(AlertRequest request) override;
    void reveal(QStringList files) override;
    QString userFolder(UserFolder kind) const override;
};

} // namespace vx
