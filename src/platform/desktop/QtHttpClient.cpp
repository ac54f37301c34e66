#include "platform/desktop/QtHttpClient.h"

#include "base/Async.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <coroutine>

namespace vx {

namespace {

constexpr int kMaxRedirects = 5;

// Waits for a reply to finish; the caller resumes from the event loop, never inside the reply's
// own signal, and the reply is released.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : reply_(reply) {}
    bool await_ready() {
        if (!reply_->isFinished()) return false;
        read();
        return true;
    }
    void await_suspend(std::coroutine_handle<> h) {
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this, h] {
            read();
            onMain([h] { h.resume(); });
        });
    }
    HttpAnswer await_resume() { return std::move(answer_); }

private:
    void read() {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            answer_.status = status.toInt();
        else
            answer_.error = reply_->errorString();
        reply_->disconnect();
        reply_->deleteLater();
    }
    QNetworkReply* reply_;
    HttpAnswer answer_;
};

} // namespace

QtHttpClient::QtHttpClient() : network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() {
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>())
        if (!reply->isFinished()) reply->abort();
}

QCoro::Task<HttpAnswer> QtHttpClient::post(HttpPost post) {
    QNetworkRequest request(post.url);
    request.setRawHeader(post.headerName, post.headerValue);
    request.setTransferTimeout(std::max(1, int(post.timeout * 1000)));
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = network_->post(request, post.body);
    // Only the status matters; the answer's body is dropped as it arrives instead of piling up.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply] { reply->skip(reply->bytesAvailable()); });
    ReplyFinished finished(reply);
    co_return co_await finished;
}

} // namespace vx
