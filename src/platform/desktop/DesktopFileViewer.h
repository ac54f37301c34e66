#pragma once
#include "platform/FileViewer.h"

namespace vx {

// Asks the session's file manager over D-Bus to show the file selected; without one, opens the
// folder with the desktop's default program for folders.
class DesktopFileViewer final : public FileViewer {
public:
    void reveal(const QString& path) override;
};

} // namespace vx
