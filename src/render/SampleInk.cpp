#include "render/SampleInk.h"

#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"

#include <cmath>

namespace vx {

QColor sampleInkColor() {
    return QColor::fromRgbF(1.0f, 0.3f, 0.55f);
}

std::unique_ptr<InkCanvas> stageInk(StageView& view, std::shared_ptr<Clock> clock) {
    auto place = [&view](PicturePoint p) { return view.viewPoint(p); };
    auto lineWidth = [&view] { return std::max(3.0, 0.007 * view.bounds().height()); };
    return std::make_unique<InkCanvas>(view.drawHost(), place, lineWidth, std::move(clock));
}

void addSampleStrokes(InkCanvas& ink, bool pen) {
    using Tool = InkCanvas::DrawTool;
    ink.addStroke(Tool::box, {{0.05, 0.32}, {0.95, 0.47}});
    ink.addStroke(Tool::arrow, {{0.9, 0.12}, {0.62, 0.2}});
    if (!pen) return;
    QList<QPointF> wave;
    for (int i = 0; i <= 40; ++i)
        wave << QPointF(0.1 + 0.02 * i, 0.9 + 0.012 * std::sin(i / 3.0));
    ink.addStroke(Tool::pen, wave);
}

} // namespace vx
