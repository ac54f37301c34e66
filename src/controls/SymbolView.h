#pragma once
#include <QWidget>

namespace vx {

struct AdaptiveColor;

// A small symbol in a palette ink.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double points, const AdaptiveColor& ink, double opacity,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double points_;
    const AdaptiveColor* ink_;
    double opacity_;
};

} // namespace vx
