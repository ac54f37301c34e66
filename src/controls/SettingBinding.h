#pragma once
#include "controls/Binding.h"
#include "model/StageSettings.h"

namespace vx {

// Redraws a control when the settings announce a change of `setting`.
inline auto settingsWatch(StageSettings* settings, StageSettings::Setting setting) {
    return [settings, setting](QObject* context, std::function<void()> onChange) {
        QObject::connect(settings, &StageSettings::changed, context,
                         [setting, onChange = std::move(onChange)](StageSettings::Setting changed) {
                             if (changed == setting) onChange();
                         });
    };
}

// A binding to one property of the stage settings: every write is saved and published by the
// settings; every published change of that property redraws the control.
template <class T>
Binding<T> settingBinding(StageSettings* settings, StageSettings::Setting setting,
                          T (StageSettings::*get)() const, void (StageSettings::*set)(const T&)) {
    return Binding<T>{[settings, get] { return (settings->*get)(); },
                      [settings, set](const T& v) { (settings->*set)(v); }, settingsWatch(settings, setting)};
}

// The effect switches take their value by copy.
inline Binding<bool> settingBinding(StageSettings* settings, StageSettings::Setting setting,
                                    bool (StageSettings::*get)() const, void (StageSettings::*set)(bool)) {
    return Binding<bool>{[settings, get] { return (settings->*get)(); },
                         [settings, set](const bool& v) { (settings->*set)(v); },
                         settingsWatch(settings, setting)};
}

} // namespace vx

// A two-way binding to one stage setting, named once: VX_BIND(settings, cameraZoom, CameraZoom).
#define VX_BIND(settings, name, Name)                                                                        \
    settingBinding(&(settings), StageSettings::Setting::name, &StageSettings::name, &StageSettings::set##Name)
