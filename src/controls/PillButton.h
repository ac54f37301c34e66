#pragma once
#include "controls/PlainButton.h"

#include <functional>

namespace vx {

// The program's ordinary secondary button: a symbol and a title on a capsule that lights up under
// the pointer. The help text is its tooltip and its accessibility description.
class PillButton : public PlainButton {
    Q_OBJECT
public:
    PillButton(const QString& title, const QString& symbol, const QString& help, std::function<void()> action,
               QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString symbol() const { return symbol_; }
    void setTitle(const QString& title);
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString symbol_;
};

} // namespace vx
