#pragma once
#include "controls/AccessibleControl.h"

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>

class QPainter;

namespace vx {

struct AdaptiveColor;

// A line or paragraph of text in a palette ink, drawn as plain text (never markup, so names
// taken from other programs show exactly as they are). It speaks the text as given, even when
// it is drawn upper-cased.
class InkText : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    enum class Wrap { none, elide, wrap };

    InkText(const QString& text, double points, QFont::Weight weight, double inkOpacity,
            QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // Drawn upper-cased (headings); still spoken as given.
    void setUppercase(bool on);
    // Extra space between letters, in points.
    void setKerning(double points);
    void setWrap(Wrap wrap);
    void setInk(const AdaptiveColor& ink, double opacity);
    void setAlignment(Qt::Alignment alignment);
    // Every digit takes the width of the widest one, so a changing number keeps its width.
    void setTabularDigits(bool on);
    // Hidden from assistive technology where a neighbour already speaks for it.
    void setAccessibilityHidden(bool hidden) { accessibilityHidden_ = hidden; }
    void setAccessibleRole(QAccessible::Role role) { role_ = role; }

    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_ == Wrap::wrap; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return role_; }
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    double lineWidth(const QString& text) const;
    void paintTabular(QPainter& p, const QRectF& r, const QString& text) const;
    QString text_;
    QFont font_;
    const AdaptiveColor* ink_;
    double opacity_;
    bool uppercase_ = false;
    bool tabularDigits_ = false;
    Wrap wrap_ = Wrap::none;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
    bool accessibilityHidden_ = false;
    QAccessible::Role role_ = QAccessible::StaticText;
};

// Text whose digits all take the width of the widest one, so a changing number keeps its width;
// drawn from the start of its baseline.
double tabularWidth(const QFontMetricsF& fm, const QString& text);
void drawTabular(QPainter& p, QPointF baseline, const QFontMetricsF& fm, const QString& text);

// The label of a control that speaks for itself (a slider, a field, a choice): regular weight,
// hidden from assistive technology so it is not read twice.
InkText* controlLabel(const QString& text, double points, double inkOpacity, QWidget* parent);

} // namespace vx
