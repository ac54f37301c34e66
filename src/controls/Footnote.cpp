#include "controls/Footnote.h"

namespace vx {

Footnote::Footnote(const QString& text, QWidget* parent) : InkText(text, 10.5, QFont::Normal, 0.55, parent) {
    setWrap(Wrap::wrap);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

} // namespace vx
