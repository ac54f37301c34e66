#pragma once
#include <QString>

namespace vx {

// The desktop's file manager, for showing a file the presenter just saved.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Opens the file's folder with the file selected where the file manager can; never blocks.
    virtual void reveal(const QString& path) = 0;
};

} // namespace vx
