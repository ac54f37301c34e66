#include "ui/panel/SourcePins.h"

#include "core/AppModel.h"

namespace vx {

std::optional<int> pinIndex(const AppModel& model, const StageSource& source) {
    const PinSlots& pins = model.pins();
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (!pins[i]) continue;
        const auto resolved = model.resolvePin(*pins[i]);
        if (resolved && resolved->id == source.id) return int(i) + 1;
    }
    return std::nullopt;
}

void togglePin(AppModel& model, const StageSource& source) {
    PinSlots pins = model.pins();
    if (const auto slot = pinIndex(model, source)) {
        pins[std::size_t(*slot - 1)].reset();
        model.setPins(pins);
    } else {
        const auto free =
            std::find_if(pins.begin(), pins.end(), [](const auto& pin) { return !pin.has_value(); });
        if (free == pins.end()) {
            model.setErrorMessage(QStringLiteral("All nine numbers are taken. Unpin a source first."));
        } else {
            *free = PinnedSource::fromSource(source);
            model.setPins(pins);
        }
    }
    model.savePins();
}

} // namespace vx
