#pragma once
#include "platform/HttpClient.h"

#include <coroutine>
#include <deque>
#include <vector>

namespace vx {

// Scripted HTTP: every request waits until the test answers it.
class SimHttpClient final : public HttpClient {
public:
    // Fails whatever still waits, so no caller is left suspended.
    ~SimHttpClient() override;
    QCoro::Task<HttpAnswer> post(HttpPost request) override;

    // Every request posted so far, oldest first.
    std::vector<HttpPost> requests;
    std::size_t waiting() const { return waiting_.size(); }
    // Answers the oldest waiting request; its caller runs on before this returns.
    void answer(int status);
    void fail(const QString& error = QStringLiteral("timed out"));

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        HttpAnswer* answer;
    };
    void resolve(HttpAnswer answer);
    std::deque<Waiter> waiting_;
};

} // namespace vx
