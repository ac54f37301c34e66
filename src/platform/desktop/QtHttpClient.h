#pragma once
#include "platform/HttpClient.h"

#include <memory>

class QNetworkAccessManager;

namespace vx {

// HTTP through Qt's network access: no cookie jar in use, redirects only to addresses at least as
// safe as the one before, the system's certificate checks. Main thread only.
class QtHttpClient final : public HttpClient {
public:
    QtHttpClient();
    // Requests still in flight end as cancelled, so their callers resume.
    ~QtHttpClient() override;
    QCoro::Task<HttpAnswer> post(HttpPost request) override;

private:
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace vx
