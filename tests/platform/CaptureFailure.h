#pragma once
#include "platform/ScreenCapture.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace vx {

// Runs a capture operation to its end in a nested event loop and returns the CaptureError it threw,
// if any (QCoro::waitFor would lose it and never return).
template <class T> std::optional<CaptureError> captureFailure(QCoro::Task<T> task) {
    auto run = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<CaptureError>> {
        try {
            co_await std::move(t);
        } catch (const CaptureError& e) {
            co_return e;
        }
        co_return std::nullopt;
    };
    return QCoro::waitFor(run(std::move(task)));
}

} // namespace vx
