#include "stage/elements/ElementLooks.h"

namespace vx {

QColor whiteAt(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor blackAt(double alpha) {
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

void darkBox(const Layer::Ptr& box, double background) {
    box->setBackgroundColor(blackAt(background));
    box->setBorderColor(whiteAt(0.16));
    box->setBorderWidth(1);
}

void textLook(const TextLayer::Ptr& text, QColor colour, Qt::Alignment alignment, TextTruncation truncation) {
    text->setForegroundColor(colour);
    text->setAlignment(alignment);
    text->setTruncation(truncation);
}

} // namespace vx
