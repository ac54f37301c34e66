#pragma once
#include <functional>
#include <utility>

namespace vx {

// The change notices of one store, once per whole operation: `willChange` before the first real
// change, `changed` when the outermost operation ends. Observers never see half an operation.
class ChangeNotices {
public:
    ChangeNotices(std::function<void()> willChange, std::function<void()> changed)
        : willChange_(std::move(willChange)), changed_(std::move(changed)) {}

    // Operations nest; the notice goes out when the outermost one ends.
    class Operation {
    public:
        explicit Operation(ChangeNotices* notices) : notices_(notices) { ++notices_->depth_; }
        Operation(Operation&& o) noexcept : notices_(std::exchange(o.notices_, nullptr)) {}
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        Operation& operator=(Operation&&) = delete;
        ~Operation() {
            if (notices_ && --notices_->depth_ == 0 && notices_->pending_) {
                notices_->pending_ = false;
                notices_->changed_();
            }
        }

    private:
        ChangeNotices* notices_;
    };

    [[nodiscard]] Operation operation() { return Operation(this); }

    // Call before each real change, inside an operation.
    void changing() {
        if (pending_) return;
        pending_ = true;
        willChange_();
    }

private:
    std::function<void()> willChange_;
    std::function<void()> changed_;
    int depth_ = 0;
    bool pending_ = false;
};

} // namespace vx
