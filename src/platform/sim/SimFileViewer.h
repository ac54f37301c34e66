#pragma once
#include "platform/FileViewer.h"

#include <QStringList>

namespace vx {

// Keeps the files it was asked to show.
class SimFileViewer final : public FileViewer {
public:
    void reveal(const QString& path) override { revealed.push_back(path); }
    QStringList revealed;
};

} // namespace vx
