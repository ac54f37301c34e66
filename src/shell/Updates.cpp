#include "shell/Updates.h"
#include "base/LogCategories.h"

#include "base/ProgramVersion.h"
#include "base/Defaults.h"
#include "base/TraceLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QVersionNumber>

namespace vx {

namespace {

constexpr int kMaxRedirects = 5;
constexpr qsizetype kMaxPageLength = 2048;

Updates::Options withClock(Updates::Options options) {
    if (!options.clock) options.clock = std::make_shared<SystemClock>();
    return options;
}

UpdateCheck failure(const QString& reason) {
    return {UpdateCheck::Outcome::failed,
            {},
            {},
            QStringLiteral("Velantrix couldn't check for updates: %1.").arg(reason)};
}

} // namespace

Updates::Updates(Options options, QObject* parent)
    : QObject(parent), options_(withClock(std::move(options))), deadline_(options_.clock),
      schedule_(options_.clock) {
    network_ = new QNetworkAccessManager(this);
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

Updates::~Updates() {
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort();
}

void Updates::useSettings(std::shared_ptr<Defaults> defaults) {
    defaults_ = std::move(defaults);
}

QString Updates::feedAddress() const {
    return defaults_ ? defaults_->stringValue(kFeedKey).value_or(QString()).trimmed() : QString();
}

QString Updates::currentVersion() const {
    if (!options_.currentVersion.isEmpty()) return options_.currentVersion;
    const QString app = QCoreApplication::applicationVersion();
    return app.isEmpty() ? QString::fromLatin1(kProgramVersion) : app;
}

void Updates::start() {
    schedule_.start(options_.firstCheckDelay, false, [this] {
        check(false);
        schedule_.start(options_.checkInterval, true, [this] { check(false); });
    });
}

void Updates::checkForUpdates() {
    check(true);
}

bool Updates::allowed(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return options_.allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           QHostAddress(url.host()).isLoopback();
}

void Updates::check(bool byPresenter) {
    if (reply_) {
        byPresenter_ = byPresenter_ || byPresenter;
        return;
    }
    byPresenter_ = byPresenter;
    const QString address = feedAddress();
    if (address.isEmpty()) {
        finish({UpdateCheck::Outcome::noFeed,
                {},
                {},
                QStringLiteral("No update feed is set, so Velantrix doesn't look for updates.")});
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!allowed(url)) {
        fail(QStringLiteral("the update feed address must begin with https://"));
        return;
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(int(options_.timeout * 1000));
    // No cookies are sent or kept, and nothing is cached.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velantrix/%1").arg(currentVersion()));
    body_.clear();
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::redirected, this, &Updates::onRedirect);
    connect(reply_, &QNetworkReply::readyRead, this, &Updates::onData);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > options_.maxBytes)
            fail(QStringLiteral("the answer was too large"));
    });
    connect(reply_, &QNetworkReply::finished, this, &Updates::onFinished);
    deadline_.start(options_.timeout, false,
                    [this] { fail(QStringLiteral("the server took too long to answer")); });
}

void Updates::onRedirect(const QUrl& target) {
    if (allowed(target))
        Q_EMIT reply_->redirectAllowed();
    else
        fail(QStringLiteral("a redirect to an address that isn't https was refused"));
}

void Updates::onData() {
    if (!reply_) return;
    body_ += reply_->read(options_.maxBytes + 1 - body_.size());
    if (body_.size() > options_.maxBytes) fail(QStringLiteral("the answer was too large"));
}

void Updates::onFinished() {
    if (!reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        fail(QStringLiteral("the server answered %1").arg(status.toInt()));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail(reply_->errorString());
        return;
    }
    onData();
    if (reply_) finish(readFeed(body_));
}

void Updates::fail(const QString& reason) {
    finish(failure(reason));
}

void Updates::finish(UpdateCheck result) {
    deadline_.stop();
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    body_.clear();
    const bool show = byPresenter_ || result.outcome == UpdateCheck::Outcome::newer;
    byPresenter_ = false;
    if (result.outcome == UpdateCheck::Outcome::failed && !show)
        qCWarning(lcShell).noquote() << result.message;
    if (show) Q_EMIT resultReady(result);
}

UpdateCheck Updates::readFeed(const QByteArray& body) const {
    static const QRegularExpression versionForm(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString version = feed.value(QLatin1String("version")).toString();
    const QString page = feed.value(QLatin1String("url")).toString();
    if (!versionForm.match(version).hasMatch())
        return failure(QStringLiteral("the release feed gives no version"));
    const QUrl url(page, QUrl::StrictMode);
    if (page.size() > kMaxPageLength || !url.isValid() || url.scheme() != QLatin1String("https") ||
        url.host().isEmpty())
        return failure(QStringLiteral("the release feed gives no https download page"));

    const QString current = currentVersion();
    if (QVersionNumber::fromString(version) > QVersionNumber::fromString(current))
        return {UpdateCheck::Outcome::newer, version, url,
                QStringLiteral("Velantrix %1 is available. You have version %2.").arg(version, current)};
    return {UpdateCheck::Outcome::upToDate,
            version,
            {},
            QStringLiteral("Velantrix %1 is up to date.").arg(current)};
}

void showUpdateCheck(const UpdateCheck& result, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Software Update"));
    box->setTextFormat(Qt::PlainText);
    box->setText(result.message);
    box->setIcon(result.outcome == UpdateCheck::Outcome::failed ? QMessageBox::Warning
                                                                : QMessageBox::Information);
    if (result.outcome == UpdateCheck::Outcome::newer) {
        QPushButton* open = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        const QUrl page = result.page;
        QObject::connect(open, &QPushButton::clicked, [page] { QDesktopServices::openUrl(page); });
    } else {
        box->addButton(QMessageBox::Ok);
    }
    box->open();
}

} // namespace vx
