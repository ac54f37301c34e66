#include "controls/CollapsibleSection.h"

#include "controls/Fold.h"
#include "controls/InkText.h"
#include "controls/SectionTitle.h"

#include <QVBoxLayout>

namespace vx {

CollapsibleSection::CollapsibleSection(const QString& title, const QString& summary,
                                       std::shared_ptr<Defaults> defaults, const QString& closedKey,
                                       QWidget* badge, QWidget* content, QWidget* parent)
    : QWidget(parent), title_(title), summary_(summary), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    fold_ = new Fold(std::move(defaults), closedKey, content, this);
    header_ = new FoldHeader(fold_, this);
    header_->setAccessibleName(title);
    header_->setAccessibleValueFunction([this] {
        if (!fold_->closed()) return QStringLiteral("Expanded");
        return summary_.isEmpty() ? QStringLiteral("Collapsed") : QStringLiteral("Collapsed, ") + summary_;
    });

    header_->addView(new FoldChevron(fold_, 9, header_));
    header_->addSpacing(6);
    auto* heading = new InkText(title, 10.5, QFont::Bold, 0.5, header_);
    SectionTitle::applyHeadingStyle(*heading);
    header_->addView(heading);
    if (badge) {
        header_->addSpacing(6);
        header_->addView(badge);
    }
    header_->addSpacing(6);
    header_->addStretch();
    summaryText_ = new InkText(summary, 11, QFont::Normal, 0.5, header_);
    summaryText_->setWrap(InkText::Wrap::elide);
    summaryText_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    header_->addView(summaryText_);

    column->addWidget(header_);
    column->addWidget(content);
    connect(fold_, &Fold::changed, this, &CollapsibleSection::refresh);
    refresh();
}

bool CollapsibleSection::closed() const {
    return fold_->closed();
}

void CollapsibleSection::setSummary(const QString& summary) {
    summary_ = summary;
    summaryText_->setText(summary);
    refresh();
}

void CollapsibleSection::refresh() {
    summaryText_->setVisible(fold_->closed() && !summary_.isEmpty());
    header_->setAccessibleDescription(fold_->closed() ? QStringLiteral("Shows this section")
                                                      : QStringLiteral("Hides this section"));
}

} // namespace vx
