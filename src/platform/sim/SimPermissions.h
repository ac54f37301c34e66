#pragma once
#include "platform/Permissions.h"

#include <QStringList>

namespace vx {

// Scripted access: tests grant or refuse and read what was asked.
class SimPermissions final : public Permissions {
public:
    bool screenAllowed = true;
    bool inputAllowed = true;
    int screenPrompts = 0;
    int inputPrompts = 0;
    QStringList panesOpened;

    bool screenRecordingAllowed() override { return screenAllowed; }
    void requestScreenRecording() override { ++screenPrompts; }
    bool inputMonitoringAllowed() override { return inputAllowed; }
    void requestInputMonitoring() override { ++inputPrompts; }
    bool openAccessSettings(const QString& pane) override {
        panesOpened << pane;
        return true;
    }
};

} // namespace vx
