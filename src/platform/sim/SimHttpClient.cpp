#include "platform/sim/SimHttpClient.h"

namespace vx {

SimHttpClient::~SimHttpClient() {
    while (!waiting_.empty())
        fail(QStringLiteral("cancelled"));
}

QCoro::Task<HttpAnswer> SimHttpClient::post(HttpPost request) {
    requests.push_back(std::move(request));
    struct Awaiter {
        std::deque<Waiter>* queue;
        HttpAnswer answer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { queue->push_back({h, &answer}); }
        HttpAnswer await_resume() { return std::move(answer); }
    };
    Awaiter wait{&waiting_, {}};
    co_return co_await wait;
}

void SimHttpClient::answer(int status) {
    resolve({status, {}});
}

void SimHttpClient::fail(const QString& error) {
    resolve({std::nullopt, error});
}

void SimHttpClient::resolve(HttpAnswer answer) {
    if (waiting_.empty()) return;
    const Waiter next = waiting_.front();
    waiting_.pop_front();
    *next.answer = std::move(answer);
    next.handle.resume();
}

} // namespace vx
