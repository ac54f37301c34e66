#include "controls/BrandField.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QPainter>

namespace vx {

namespace {
constexpr int kPadX = 9, kPadY = 6;
constexpr double kRadius = 7;
} // namespace

BrandField::BrandField(const QString& placeholder, Binding<QString> binding, QWidget* parent)
    : QLineEdit(parent), binding_(std::move(binding)) {
    setFont(uiFont(12.5));
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(kPadX, kPadY, kPadX, kPadY);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setText(binding_.get());
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        binding_.set(t);
        // The setting may clean what was typed or pasted without announcing a change.
        showBound();
    });
    binding_.observe(this, [this] { showBound(); });
    applyColours();
}

void BrandField::showBound() {
    const QString t = binding_.get();
    if (t == text()) return;
    // A cleaned value keeps its length: the cursor stays where the presenter left it.
    const int at = cursorPosition();
    setText(t);
    setCursorPosition(at);
}

QSize BrandField::sizeHint() const {
    const QFontMetricsF fm(font());
    return {160, int(std::ceil(fm.height() + 2 * kPadY))};
}

void BrandField::applyColours() {
    // The field's own painting reads the Qt palette; keep it equal to ours for the appearance now.
    const auto& ink = Palette::primaryInk();
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, ink.in(this));
    pal.setColor(QPalette::PlaceholderText, ink.in(this, 0.35));
    pal.setColor(QPalette::Highlight, Palette::brandAmber());
    pal.setColor(QPalette::HighlightedText, Palette::onBrand());
    if (pal != palette()) setPalette(pal);
}

void BrandField::paintEvent(QPaintEvent* e) {
    applyColours();
    {
        QPainter p(this);
        paintCard(p, rect(), kRadius, Palette::wellFill().in(this), Palette::hairline().in(this));
    }
    QLineEdit::paintEvent(e);
}

} // namespace vx
