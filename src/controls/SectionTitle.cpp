#include "controls/SectionTitle.h"

namespace vx {

SectionTitle::SectionTitle(const QString& text, QWidget* parent)
    : InkText(text, 10.5, QFont::Bold, 0.5, parent) {
    applyHeadingStyle(*this);
    setAccessibleRole(QAccessible::Heading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionTitle::applyHeadingStyle(InkText& text) {
    text.setUppercase(true);
    text.setKerning(0.9);
}

} // namespace vx
