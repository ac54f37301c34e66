#pragma once
#include <QString>
#include <stdexcept>

namespace vx {

// An error whose description is fit for the status line.
class DescribedError : public std::runtime_error {
public:
    explicit DescribedError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    QString description() const { return description_; }

private:
    QString description_;
};

} // namespace vx
