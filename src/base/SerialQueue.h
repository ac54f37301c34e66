#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace vx {

// A named FIFO of jobs run one after another off the main thread. Results go back with onMain().
class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual QString label() const = 0;
    virtual void post(std::function<void()> job) = 0;
    // Blocks until every job posted before this call has run.
    virtual void drain() = 0;
};

// A worker thread of its own.
std::unique_ptr<SerialQueue> makeThreadQueue(const QString& label);

// Deterministic twin: jobs wait until drain() runs them on the calling thread.
class ManualQueue final : public SerialQueue {
public:
    explicit ManualQueue(QString label) : label_(std::move(label)) {}
    QString label() const override { return label_; }
    void post(std::function<void()> job) override { jobs_.push_back(std::move(job)); }
    void drain() override;
    std::size_t pending() const { return jobs_.size(); }

private:
    QString label_;
    std::vector<std::function<void()>> jobs_;
};

} // namespace vx
