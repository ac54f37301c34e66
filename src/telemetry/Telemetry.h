#pragma once
#include <QString>
#include <memory>

namespace vx {

class Defaults;

// The process-wide usage reporter. Feature counters are kept only while the presenter has
// switched telemetry on; nothing is sent without a configured check-in address.
class Telemetry {
public:
    // The feature counters, in their fixed order.
    static const QStringList& counters();

    static Telemetry& shared();
    // The standard defaults that hold the switch and the counts.
    void configure(std::shared_ptr<Defaults> standardDefaults);
    // Adds 1 to a feature counter while telemetry is enabled; otherwise does nothing.
    void count(const QString& counter);

private:
    std::shared_ptr<Defaults> defaults_;
};

} // namespace vx
