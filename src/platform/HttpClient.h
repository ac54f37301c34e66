#pragma once
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace vx {

// One POST: a body, one header, and how long the transfer may stall before it is given up.
struct HttpPost {
    QUrl url;
    QByteArray body;
    QByteArray headerName;
    QByteArray headerValue;
    double timeout = 20.0; // seconds without progress
};

// What came back: an HTTP status, or none when no HTTP answer arrived (no network, time-out,
// refused certificate, cancellation).
struct HttpAnswer {
    std::optional<int> status;
    QString error; // why there is no status
};

// A minimal HTTP client. Cookies are neither sent nor kept, redirects never lead from https to
// plain http, and certificates are checked.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends the request and resumes the caller on the main thread with the answer; never throws.
    virtual QCoro::Task<HttpAnswer> post(HttpPost request) = 0;
};

} // namespace vx
