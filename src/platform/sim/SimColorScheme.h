#pragma once
#include "platform/ColorScheme.h"

namespace vx {

// A colour scheme a test sets by hand; light until told otherwise.
class SimColorScheme final : public ColorScheme {
    Q_OBJECT
public:
    Appearance appearance() const override { return appearance_; }
    // Emits `changed` only when the value really changes.
    void setAppearance(Appearance a);

private:
    Appearance appearance_ = Appearance::light;
};

} // namespace vx
