#include "ui/settings/MenuField.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QMenu>
#include <QPainter>

namespace vx {

namespace {
constexpr double kPadX = 9, kPadY = 6, kGap = 8, kPoints = 12.5, kChevronPoints = 10, kRadius = 7;
const QString kSystemDefault = QStringLiteral("System default");
} // namespace

MenuField::MenuField(const QString& title, std::function<QString()> shown, std::function<void(QMenu&)> fill,
                     QWidget* parent)
    : PlainButton(parent), shown_(std::move(shown)), fill_(std::move(fill)) {
    setFont(uiFont(kPoints, QFont::Normal));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

QMenu* MenuField::openMenu() {
    if (!menu_) menu_ = new QMenu(this);
    menu_->clear();
    fill_(*menu_);
    // Whatever an item does, the field shows the value as it is afterwards.
    for (QAction* action : menu_->actions())
        connect(action, &QAction::triggered, this, qOverload<>(&QWidget::update));
    menu_->setMinimumWidth(width());
    menu_->popup(mapToGlobal(QPoint(0, height())));
    return menu_;
}

QAction* MenuField::addItem(QMenu& menu, const QString& title, std::function<void()> action) {
    QAction* item = menu.addAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    QObject::connect(item, &QAction::triggered, &menu, std::move(action));
    return item;
}

QSize MenuField::sizeHint() const {
    const QFontMetricsF fm(font());
    const double chevron = SymbolIcon::side(kChevronPoints);
    return {int(std::ceil(2 * kPadX + fm.horizontalAdvance(shownText()) + kGap + chevron)),
            int(std::ceil(2 * kPadY + std::max(fm.height(), chevron)))};
}

QSize MenuField::minimumSizeHint() const {
    return {int(2 * kPadX + kGap + 2 * SymbolIcon::side(kChevronPoints)), sizeHint().height()};
}

void MenuField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, kRadius, Palette::wellFill().in(this), Palette::hairline().in(this));
    const double chevron = SymbolIcon::side(kChevronPoints);
    const QRectF chevronRect(r.right() - kPadX - chevron, r.center().y() - chevron / 2, chevron, chevron);
    SymbolIcon::paint(p, chevronRect, QStringLiteral("chevron.up.chevron.down"),
                      Palette::primaryInk().in(this, 0.5));
    const QRectF textRect(r.left() + kPadX, r.top(), chevronRect.left() - kGap - r.left() - kPadX,
                          r.height());
    p.setFont(font());
    p.setPen(Palette::primaryInk().in(this));
    p.drawText(textRect, Qt::AlignLeading | Qt::AlignVCenter,
               QFontMetricsF(font()).elidedText(shownText(), Qt::ElideRight, textRect.width()));
    paintFocusRing(p, roundedRect(r, kRadius));
}

MenuField* deviceMenu(const QString& title, std::function<DeviceList()> devices, Binding<QString> id,
                      const std::function<void(QObject*, std::function<void()>)>& listChanged,
                      QWidget* parent) {
    auto shown = [devices, id] {
        const QString bound = id.get();
        for (const auto& [deviceID, name] : devices())
            if (!bound.isEmpty() && deviceID == bound) return name;
        return kSystemDefault;
    };
    auto fill = [devices, id](QMenu& menu) {
        MenuField::addItem(menu, kSystemDefault, [id] { id.set(QString()); });
        for (const auto& [deviceID, name] : devices())
            MenuField::addItem(menu, name, [id, deviceID] { id.set(deviceID); });
    };
    auto* field = new MenuField(title, std::move(shown), std::move(fill), parent);
    auto redraw = [field] {
        field->updateGeometry();
        field->update();
    };
    id.observe(field, redraw);
    if (listChanged) listChanged(field, redraw);
    return field;
}

} // namespace vx
