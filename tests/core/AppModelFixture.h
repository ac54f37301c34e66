#pragma once
#include "core/AppModel.h"
#include "platform/sim/SimPlatform.h"
#include "privacy/PrivacyList.h"
#include "stage/CaptureEngine.h"
#include "support/RecordingCapture.h"

#include <QCoreApplication>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace vx::test {

inline void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Runs a model task to its end on the event loop; `turn` is one round of it (queues to serve too).
inline void await(QCoro::Task<> task, const std::function<void()>& turn = [] { pump(1); }) {
    bool done = false;
    spawn(
        [](QCoro::Task<> t, bool* d) -> QCoro::Task<> {
            co_await std::move(t);
            *d = true;
        }(std::move(task), &done),
        "test");
    for (int i = 0; i < 200 && !done; ++i)
        turn();
    ASSERT_TRUE(done);
}

// A model over the sim platform with a scripted desktop: one display and two applications.
struct ModelRig {
    SimPlatform sim;
    // The model's capture service: the scripted desktop, with the last stream's handlers kept.
    std::shared_ptr<RecordingCapture> capture = std::make_shared<RecordingCapture>(sim.desktop);
    std::unique_ptr<AppModel> model;
    RunningApplication editor, mail;

    // How the model measures a window's outline; tests may script it.
    std::function<std::optional<WindowShape>(const QImage&)> measureShape;

    explicit ModelRig(QStringList arguments = {"velantrix"}, AppModel::Kind kind = AppModel::Kind::live) {
        editor = sim.desktop->addApplication("org.editor", "Editor");
        mail = sim.desktop->addApplication("org.mail", "Mail");
        Services services = Services::make(sim.platform());
        measureShape = services.measureWindowShape;
        services.measureWindowShape = [this](const QImage& frame) { return measureShape(frame); };
        Platform platform = sim.platform();
        platform.screenCapture = capture;
        platform.makeQueue = [this](const QString& label) -> std::unique_ptr<SerialQueue> {
            auto queue = std::make_unique<ManualQueue>(label);
            if (label == "velantrix.camera" || label == "velantrix.face") cameraQueues.push_back(queue.get());
            queues[label] = queue.get();
            return queue;
        };
        model = std::make_unique<AppModel>(platform, std::move(services), arguments, sim.defaults->standard(),
                                           kind);
    }
    // The camera's two queues (they live as long as the model), run with the main thread's events
    // until nothing is left.
    std::vector<ManualQueue*> cameraQueues;
    // Every queue the model made, by label.
    std::map<QString, ManualQueue*> queues;
    void settleCamera() {
        for (int i = 0; i < 10; ++i) {
            for (ManualQueue* q : cameraQueues)
                q->drain();
            pump(2);
        }
    }
    // Pictures the settings name, decoded and handed back to the main thread.
    void settlePictures() {
        for (int i = 0; i < 3; ++i) {
            if (auto it = queues.find(QStringLiteral("velantrix.pictures")); it != queues.end())
                it->second->drain();
            pump(2);
        }
    }
    std::uint32_t window(const RunningApplication& app, const QString& title,
                         QRectF frame = {100, 100, 640, 480}, QColor colour = Qt::gray) {
        return sim.desktop->addWindow(app, title, frame, colour);
    }
    StageSource source(std::uint32_t number) {
        return StageSource::fromWindow(sim.desktop->find(number)->info);
    }
    void reload() { await(model->reloadSources()); }
    QStringList sourceIds() const {
        QStringList ids;
        for (const auto& s : model->sources())
            ids << s.id;
        return ids;
    }
};

} // namespace vx::test
