#pragma once
#include "controls/InkText.h"

namespace vx {

// A small upper-case heading across the full width; spoken as written, as a heading.
class SectionTitle : public InkText {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& text, QWidget* parent = nullptr);
    // The heading look, shared with the headers of collapsible sections.
    static void applyHeadingStyle(InkText& text);
};

} // namespace vx
