#pragma once
#include "controls/PlainButton.h"

#include <QIcon>
#include <QMarginsF>

namespace vx {

// The guide's capsule buttons: semibold text, optionally after an icon or a symbol. Prominent,
// it is onBrand on the brand gradient; otherwise ink on a card with a hairline (at half
// strength while disabled).
class CapsuleButton : public PlainButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& text, QMarginsF padding, QWidget* parent = nullptr);

    void setProminent(bool prominent);
    bool prominent() const { return prominent_; }
    // Drawn before the text: an image 16 by 16, else a symbol at 12 points.
    void setImage(const QIcon& icon, const QString& fallbackSymbol);
    void setMaximumTextWidth(double width) { maxText_ = width; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    bool hasImage() const { return !icon_.isNull() || !symbol_.isEmpty(); }
    double textSpace() const;
    QMarginsF padding_;
    bool prominent_ = true;
    QIcon icon_;
    QString symbol_;
    double maxText_ = 10000;
};

} // namespace vx
