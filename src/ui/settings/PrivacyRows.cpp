#include "ui/settings/PrivacyRows.h"

#include "controls/InkText.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

constexpr double kRemovePoints = 14;

// The picture of a row: an icon stretched over the square, or a symbol.
class RowPicture : public QWidget, public DecorativeView {
public:
    RowPicture(QIcon icon, QString symbol, double opacity, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), symbol_(std::move(symbol)), opacity_(opacity) {
        setFixedSize(PrivacyRow::kPicture, PrivacyRow::kPicture);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!icon_.isNull())
            icon_.paint(&p, rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        else
            SymbolIcon::paint(p, QRectF(rect()), symbol_, Palette::primaryInk().in(this, opacity_));
    }

private:
    QIcon icon_;
    QString symbol_;
    double opacity_;
};

} // namespace

PrivacyRemoveButton::PrivacyRemoveButton(const QString& name, QWidget* parent) : PlainButton(parent) {
    setAccessibleName(QStringLiteral("Remove ") + name + QStringLiteral(" from the privacy list"));
    setToolTip(QStringLiteral("Remove from the list"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PrivacyRemoveButton::sizeHint() const {
    const int side = int(std::ceil(SymbolIcon::side(kRemovePoints)));
    return {side, side};
}

void PrivacyRemoveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(p, QRectF(rect()), QStringLiteral("minus.circle.fill"),
                      Palette::primaryInk().in(this, hovering() ? 0.7 : 0.45));
    QPainterPath ring;
    ring.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    paintFocusRing(p, ring);
}

PrivacyRow::PrivacyRow(const QString& name, const QIcon& icon, const QString& symbol, double symbolOpacity,
                       std::function<void()> remove, QWidget* parent)
    : QWidget(parent), icon_(icon), symbol_(symbol) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    row->addWidget(new RowPicture(icon, symbol, symbolOpacity, this), 0, Qt::AlignVCenter);
    name_ = new InkText(name, 12.5, QFont::Normal, 0.9, this);
    name_->setWrap(InkText::Wrap::elide);
    row->addWidget(name_, 1, Qt::AlignVCenter);
    row->addSpacing(6);
    remove_ = new PrivacyRemoveButton(name, this);
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

QString PrivacyRow::name() const {
    return name_->text();
}

PrivacyRowList::PrivacyRowList(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void PrivacyRowList::clear() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A remove click may still be running inside the row.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void PrivacyRowList::add(PrivacyRow* row) {
    if (column_->count() > 0) {
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setObjectName(QStringLiteral("separator"));
        column_->addWidget(line);
    }
    row->setParent(this);
    column_->addWidget(row);
}

QList<PrivacyRow*> PrivacyRowList::rows() const {
    QList<PrivacyRow*> out;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* row = qobject_cast<PrivacyRow*>(column_->itemAt(i)->widget())) out << row;
    return out;
}

void PrivacyRowList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < column_->count(); ++i) {
        const QWidget* w = column_->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("separator"))
            p.fillRect(w->geometry(), Palette::hairline().in(this));
    }
}

PillButton* privacyPill(const QString& title, const QString& symbol, const QString& accessibleName,
                        std::function<void()> action, QWidget* parent) {
    auto* pill = new PillButton(title, symbol, QString(), std::move(action), parent);
    if (!accessibleName.isEmpty()) pill->setAccessibleName(accessibleName);
    return pill;
}

} // namespace vx
