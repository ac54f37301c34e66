#pragma once
#include <QStringList>
#include <optional>

namespace vx {

// A render mode's options: each counts only when one whole argument equals it.
class RenderArgs {
public:
    explicit RenderArgs(QStringList args) : args_(std::move(args)) {}

    bool has(const char* flag) const { return args_.contains(QLatin1String(flag)); }
    // The argument right after the first occurrence of `flag`, if any.
    std::optional<QString> after(const char* flag) const;
    // The last argument read as a whole decimal number with an optional sign, else 0. Numbers
    // beyond 64 bits stay at the nearest end rather than turning into 0.
    qint64 lastNumber() const;
    const QStringList& all() const { return args_; }

private:
    QStringList args_;
};

} // namespace vx
