#pragma once
#include "base/Async.h"
#include "platform/sim/SimPlatform.h"
#include "stage/camera/CameraController.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <map>

namespace vx::test {

// A controller on the sim platform with two cameras. Its queues run when the test settles, and what
// it reports is collected.
struct CameraRig {
    SimPlatform sim;
    std::map<QString, ManualQueue*> queues;
    std::unique_ptr<CameraController> camera;
    std::vector<QPointF> faces;
    std::vector<double> aspects;
    QStringList errors;

    explicit CameraRig(std::shared_ptr<Vision> vision = nullptr) {
        sim.camera->setDevices({{"cam-a", "Front camera"}, {"cam-b", "Desk camera"}}, "cam-a");
        Platform p = sim.platform();
        p.makeQueue = [this](const QString& label) -> std::unique_ptr<SerialQueue> {
            auto q = std::make_unique<ManualQueue>(label);
            queues[label] = q.get();
            return q;
        };
        if (vision) p.vision = std::move(vision);
        camera = std::make_unique<CameraController>(p);
        camera->onFace = [this](QPointF f) { faces.push_back(f); };
        camera->onAspect = [this](double a) { aspects.push_back(a); };
        camera->onError = [this](const CameraError& e) { errors << e.description(); };
    }

    // Runs the queues and the main thread's events until nothing is left.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            for (auto& [label, q] : queues)
                q->drain();
            QCoreApplication::processEvents();
        }
    }

    // Runs a start to its end; the description of what it threw, if anything.
    std::optional<QString> start(const QString& id) {
        std::optional<QString> error;
        bool done = false;
        spawn(
            [](CameraController* c, QString id, std::optional<QString>* e, bool* d) -> QCoro::Task<> {
                try {
                    co_await c->start(id);
                } catch (const CameraError& x) {
                    *e = x.description();
                } catch (const std::exception& x) {
                    *e = QString::fromUtf8(x.what());
                }
                *d = true;
            }(camera.get(), id, &error, &done),
            "test start");
        settle();
        EXPECT_TRUE(done);
        return error;
    }

    // A camera frame taken now; the clock then moves on by `step` seconds.
    void feed(const QImage& image, double step = 0.034) {
        sim.camera->feed(image, sim.clock->now());
        sim.clock->advance(step);
    }
};

} // namespace vx::test
