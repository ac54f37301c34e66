#pragma once
#include "base/Clock.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QWidget;

namespace vx {

class Defaults;

// What one look at the release feed found.
struct UpdateCheck {
    enum class Outcome { newer, upToDate, noFeed, failed };
    Outcome outcome = Outcome::failed;
    QString latest;  // the feed's version (newer, upToDate)
    QUrl page;       // where the newer version can be fetched (newer)
    QString message; // what the presenter is told
};

// The software updater: looks at a release feed (a JSON object {"version": "x.y.z", "url":
// "https://..."}) whose address is the "updateFeedURL" setting, empty by default, and tells the
// presenter when a newer version exists. It never downloads or runs anything.
class Updates : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<Clock> clock;
        // The program's version; empty: the application's version, else the build's.
        QString currentVersion;
        double timeout = 20.0;
        qint64 maxBytes = 64 * 1024;
        double firstCheckDelay = 60.0;
        double checkInterval = 24 * 3600.0;
        // Plain http to 127.0.0.1 and ::1 (local test servers); https only otherwise.
        bool allowLoopbackHttp = false;
    };
    static constexpr const char* kFeedKey = "updateFeedURL";

    explicit Updates(Options options, QObject* parent = nullptr);
    ~Updates() override;

    // Where the feed address is read at every check.
    void useSettings(std::shared_ptr<Defaults> defaults);
    QString feedAddress() const;
    QString currentVersion() const;

    // The scheduled checks (first after a delay, then at each interval). Without a feed address
    // they find nothing to do.
    void start();
    // The presenter's check: always answers through resultReady.
    void checkForUpdates();
    bool isChecking() const { return reply_ != nullptr; }

    // A feed body read into a result (exposed for tests of the format).
    UpdateCheck readFeed(const QByteArray& body) const;

Q_SIGNALS:
    // A result to show: every result of the presenter's check, and a newer version found by a
    // scheduled one.
    void resultReady(const vx::UpdateCheck& result);

private:
    void check(bool byPresenter);
    bool allowed(const QUrl& url) const;
    void finish(UpdateCheck result);
    void fail(const QString& reason);
    void onRedirect(const QUrl& target);
    void onData();
    void onFinished();

    Options options_;
    std::shared_ptr<Defaults> defaults_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool byPresenter_ = false;
    Timer deadline_;
    Timer schedule_;
};

// The standard interface: a message box with the result, offering the download page when newer.
void showUpdateCheck(const UpdateCheck& result, QWidget* parent = nullptr);

} // namespace vx

Q_DECLARE_METATYPE(vx::UpdateCheck)
