#pragma once
#include "controls/InkText.h"

namespace vx {

// The explanatory line under an option: wraps onto as many lines as its width needs and is
// never cut off.
class Footnote : public InkText {
    Q_OBJECT
public:
    explicit Footnote(const QString& text, QWidget* parent = nullptr);
};

} // namespace vx
