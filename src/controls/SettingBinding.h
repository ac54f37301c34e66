#pragma once
#include "controls/Binding.h"
#include "model/StageSettings.h"

namespace vx {

// Redraws a control at every change the settings publish.
inline auto settingsWatch(StageSettings* settings) {
    return [settings](QObject* context, std::function<void()> onChange) {
        QObject::connect(settings, &StageSettings::changed, context,
                         [onChange = std::move(onChange)](const QString&) { onChange(); });
    };
}

// A binding to one property of the stage settings: every write is saved and published by the
// settings; every published change redraws the control.
template <class T>
Binding<T> settingBinding(StageSettings* settings, T (StageSettings::*get)() const,
                          void (StageSettings::*set)(const T&)) {
    return Binding<T>{[settings, get] { return (settings->*get)(); },
                      [settings, set](const T& v) { (settings->*set)(v); }, settingsWatch(settings)};
}

// The effect switches take their value by copy.
inline Binding<bool> settingBinding(StageSettings* settings, bool (StageSettings::*get)() const,
                                    void (StageSettings::*set)(bool)) {
    return Binding<bool>{[settings, get] { return (settings->*get)(); },
                         [settings, set](const bool& v) { (settings->*set)(v); }, settingsWatch(settings)};
}

} // namespace vx
