#include "controls/OptionCard.h"

#include "controls/Fold.h"
#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vx {

namespace {
InkText* titleText(const QString& title, QWidget* parent) {
    return new InkText(title, 11.5, QFont::DemiBold, 0.75, parent);
}
} // namespace

OptionCard::OptionCard(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* heading = titleText(title, this);
    heading->setAccessibleRole(QAccessible::Heading);
    build(title, heading);
}

OptionCard::OptionCard(const QString& title, const QString& id, std::shared_ptr<Defaults> defaults,
                       QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    fold_ = new Fold(std::move(defaults), closedKey(id), content, this);
    header_ = new FoldHeader(fold_, this);
    header_->setAccessibleName(title + QStringLiteral(" options"));
    header_->setAccessibleValueFunction(
        [this] { return fold_->closed() ? QStringLiteral("Collapsed") : QStringLiteral("Expanded"); });
    header_->addView(titleText(title, header_));
    header_->addSpacing(6);
    header_->addStretch();
    header_->addView(new FoldChevron(fold_, 9, header_));
    build(title, header_);
}

void OptionCard::build(const QString& title, QWidget* heading) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(9);
    column->addWidget(heading);
    column->addWidget(content_);
}

bool OptionCard::closed() const {
    return fold_ && fold_->closed();
}

void OptionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, rect(), 12, Palette::cardFill().in(this), Palette::hairline().in(this));
}

} // namespace vx
