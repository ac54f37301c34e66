#pragma once
#include "platform/Camera.h"

#include <QMutex>
#include <QStringList>
#include <map>
#include <optional>

namespace vx {

// Scripted cameras: tests list devices, refuse access or opens, feed generated or still frames to the
// running sessions and unplug a camera while it runs. Frames and failures reach the session handlers on
// the thread that feeds them.
class SimCamera final : public Camera {
public:
    void whenListed(std::function<void()> ready) override;
    QList<CameraInfo> devices() override;
    QString defaultDevice() override;
    CameraAccess access() override;
    void requestAccess(std::function<void(bool)> done) override;
    std::unique_ptr<CameraSession> makeSession(FrameHandler onFrame, FailureHandler onFailure) override;

    // --- scripting ---
    void setDevices(QList<CameraInfo> devices, QString defaultId);
    // The picture size a device reports (1280 x 720 unless set).
    void setFrameSize(const QString& deviceId, QSize size);
    // The access state, and the presenter's answer when asked.
    void setAccess(CameraAccess state, bool grantWhenAsked = false);
    int accessRequests() const;
    // The next open of a device throws this.
    void failNextOpen(CameraFailure failure);
    // The next start of a session throws this.
    void failNextStart(CameraFailure failure);
    // While set, sessions cannot take any camera's input.
    void setRefusesInputs(bool refuse);
    // Delivers a frame to every running session.
    void feed(const QImage& image, double time);
    // Takes the device away: it leaves the list, and sessions running on it fail with `gone`.
    void unplug(const QString& deviceId);
    // What the sessions did, in order: "add <id>", "refuse <id>", "remove", "start", "stop".
    QStringList log() const;

    // A generated picture of the given size; `n` moves its pattern.
    static QImage pattern(QSize size, int n);

private:
    class Session;
    struct Entry {
        QString input;
        bool running = false;
        FrameHandler onFrame;
        FailureHandler onFailure;
    };
    bool known(const QString& deviceId) const;

    mutable QMutex mutex_;
    QList<CameraInfo> devices_;
    QString defaultId_;
    std::map<QString, QSize> sizes_;
    CameraAccess access_ = CameraAccess::authorized;
    bool grantWhenAsked_ = false;
    int accessRequests_ = 0;
    std::optional<CameraFailure> nextOpenFailure_;
    std::optional<CameraFailure> nextStartFailure_;
    bool refuseInputs_ = false;
    int nextId_ = 0;
    std::map<int, Entry> sessions_;
    QStringList log_;
};

} // namespace vx
