#include "telemetry/Telemetry.h"

#include "base/Defaults.h"

namespace vx {

const QStringList& Telemetry::counters() {
    static const QStringList list{"screen_shown",  "window_shown",  "focused_window",   "follow_mode",
                                  "pinned_source", "scene_applied", "profile_switched", "recording",
                                  "live_captions", "countdown",     "hold_music",       "freeze"};
    return list;
}

Telemetry& Telemetry::shared() {
    static Telemetry t;
    return t;
}

void Telemetry::configure(std::shared_ptr<Defaults> standardDefaults) {
    defaults_ = std::move(standardDefaults);
}

void Telemetry::count(const QString& counter) {
    if (!defaults_ || !defaults_->boolFor("telemetryEnabled")) return;
    QVariantMap counts = defaults_->dictionaryValue("telemetryFeatures").value_or(QVariantMap{});
    const qint64 n =
        counts.value(counter).typeId() == QMetaType::LongLong ? counts.value(counter).toLongLong() : 0;
    counts.insert(counter, n + 1);
    defaults_->set("telemetryFeatures", counts);
}

} // namespace vx
