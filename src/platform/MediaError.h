#pragma once
#include <QString>
#include <stdexcept>

namespace vx {

// A media file that cannot be opened, read or decoded, with a description fit for the status line.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    QString description() const { return description_; }

private:
    QString description_;
};

} // namespace vx
