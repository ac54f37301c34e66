#include "ui/panel/PrivacySection.h"

#include "controls/FlowLayout.h"
#include "controls/Footnote.h"
#include "controls/InkText.h"
#include "controls/OptionCard.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "platform/AppIdentity.h"
#include "privacy/PrivacyList.h"
#include "ui/panel/PanelHooks.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

namespace {

constexpr double kTitlePoints = 11.5, kSymbolPoints = 10.5, kEyePoints = 10, kLinkPoints = 11.5;
const QString kEditText = QStringLiteral("Edit the list…");
const QString kFootnote =
    QStringLiteral("Click one to let it on stage for now. It's private again when you click "
                   "it, turn Privacy back on, or restart Velantrix.");

// A button drawn as a text link in the accent ink.
class LinkButton : public PlainButton {
public:
    LinkButton(const QString& text, QWidget* parent) : PlainButton(parent), text_(text) {
        setFont(uiFont(kLinkPoints));
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Link; }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        return {int(std::ceil(fm.horizontalAdvance(text_))) + 2, int(std::ceil(fm.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        f.setUnderline(hovering());
        p.setFont(f);
        p.setPen(Palette::accentInk().in(this, isEnabled() ? 1.0 : 0.45));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
        paintFocusRing(p, roundedRect(QRectF(rect()), 3));
    }

private:
    QString text_;
};

} // namespace

std::optional<QImage> iconImage(const QIcon& icon) {
    if (icon.isNull()) return std::nullopt;
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    QPainter p(&image);
    icon.paint(&p, QRect(0, 0, 28, 28));
    return image;
}

// --- chip ------------------------------------------------------------------------------------------

PrivacyChip::PrivacyChip(const QString& key, const QString& title, const QIcon& icon, const QString& symbol,
                         bool shown, bool rasterIcon, QWidget* parent)
    : PlainButton(parent), key_(key), title_(title), icon_(icon), symbol_(symbol), shown_(shown) {
    if (rasterIcon) raster_ = iconImage(icon_);
    setFont(uiFont(kTitlePoints, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    setToolTip(help(title, shown));
    setAccessibleDescription(toolTip());
}

void PrivacyChip::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    setToolTip(help(title_, shown));
    setAccessibleDescription(toolTip());
    update();
}

QString PrivacyChip::help(const QString& title, bool shown) {
    return title + (shown ? QStringLiteral(" can be shown now. Click to keep it off stage again.")
                          : QStringLiteral(" is kept off stage. Click to let it on stage for now."));
}

QString PrivacyChip::accessibleValue() const {
    return shown_ ? QStringLiteral("Can be shown") : QStringLiteral("Kept off stage");
}

QSize PrivacyChip::sizeHint() const {
    const QFontMetricsF fm(font());
    const double picture = hasIcon() ? kIcon : SymbolIcon::side(kSymbolPoints);
    const double eye = SymbolIcon::side(kEyePoints);
    const double w = 2 * kPadX + picture + kGap + fm.horizontalAdvance(title_) + kGap + eye;
    const double h = 2 * kPadY + std::max({fm.height(), picture, eye});
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void PrivacyChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    const QColor fill = shown_ ? Palette::accentInk().in(this, 0.18) : Palette::cardFill().in(this);
    const QColor stroke = shown_ ? Palette::accentInk().in(this, 0.6) : Palette::hairline().in(this);
    paintCard(p, r, r.height() / 2, fill, stroke);

    const QColor ink = Palette::primaryInk().in(this, shown_ ? 0.95 : 0.8);
    const double cy = r.center().y();
    double x = kPadX;
    if (hasIcon()) {
        const QRectF square(x, cy - kIcon / 2, kIcon, kIcon);
        if (raster_)
            p.drawImage(square, *raster_);
        else
            icon_.paint(&p, square.toRect());
        x += kIcon;
    } else {
        const double side = SymbolIcon::side(kSymbolPoints);
        SymbolIcon::paint(p, QRectF(x, cy - side / 2, side, side), symbol_, ink);
        x += side;
    }
    x += kGap;
    const double eye = SymbolIcon::side(kEyePoints);
    const double titleRight = r.width() - kPadX - eye - kGap;
    p.setPen(ink);
    p.drawText(QRectF(x, 0, titleRight - x, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    const QColor eyeInk = shown_ ? Palette::accentInk().in(this) : Palette::primaryInk().in(this, 0.5);
    SymbolIcon::paint(p, QRectF(r.width() - kPadX - eye, cy - eye / 2, eye, eye),
                      shown_ ? QStringLiteral("eye") : QStringLiteral("eye.slash"), eyeInk);
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

// --- section ---------------------------------------------------------------------------------------

PrivacySection::PrivacySection(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    AppModel& model = context_.model;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    chipBox_ = new QWidget(content);
    chipBox_->setObjectName(QStringLiteral("chips"));
    flow_ = new FlowLayout(kChipSpacing, chipBox_);
    column->addWidget(chipBox_);
    column->addWidget(new Footnote(kFootnote, content));
    if (model.isSample()) {
        auto* text = new InkText(kEditText, kLinkPoints, QFont::Normal, 1.0, content);
        text->setInk(Palette::accentInk(), 1.0);
        link_ = text;
    } else {
        auto* button = new LinkButton(kEditText, content);
        connect(button, &QAbstractButton::clicked, this, [this] { editList(); });
        // Without a way to open the settings window the link cannot work.
        button->setEnabled(bool(context_.hooks.openSettings));
        link_ = button;
    }
    column->addWidget(link_, 0, Qt::AlignLeading);

    card_ = new OptionCard(QStringLiteral("Privacy"), kCardId, context_.defaults, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);

    connect(&model, &AppModel::changed, this, &PrivacySection::modelChanged);
    connect(&model.guarded(), &PrivacyList::changed, this, &PrivacySection::rebuildChips);
    rebuildChips();
}

bool PrivacySection::showsCard() const {
    return !context_.model.guarded().isEmpty() && !context_.model.guardPaused();
}

QList<PrivacyChip*> PrivacySection::chips() const {
    QList<PrivacyChip*> out;
    for (int i = 0; i < flow_->count(); ++i)
        if (auto* chip = qobject_cast<PrivacyChip*>(flow_->itemAt(i)->widget())) out << chip;
    return out;
}

void PrivacySection::modelChanged(AppModel::Property property) {
    if (property == AppModel::Property::guardPaused) rebuildChips();
    // A chip's click changes only what the chips show: no new chips, no look at the running apps.
    if (property == AppModel::Property::mutedPrivacy)
        for (PrivacyChip* chip : chips())
            chip->setShown(context_.model.isMuted(chip->key()));
}

void PrivacySection::rebuildChips() {
    setVisible(showsCard());
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            // The click that led here may still be running inside the old chip.
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    if (!showsCard()) return;

    AppModel& model = context_.model;
    const PrivacyList& list = model.guarded();
    const std::vector<RunningApplication> running =
        list.apps().isEmpty() ? std::vector<RunningApplication>{} : model.runningApplications();
    const auto entries = DesktopEntryIndex::system();
    auto add = [&](const QString& key, const QString& title, const QIcon& icon, const QString& symbol) {
        auto* chip =
            new PrivacyChip(key, title, icon, symbol, model.isMuted(key), model.isSample(), chipBox_);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            // Letting an application on stage lists its windows among the sources above.
            if (context_.holdInPlace) context_.holdInPlace(chip);
            toggleChip(chip->key(), chip->shown());
        });
        flow_->addWidget(chip);
    };
    for (const GuardedApp& app : list.apps())
        add(QStringLiteral("app:") + app.bundleID, app.name,
            PrivacyList::appIcon(app.bundleID, running, *entries), QStringLiteral("app.dashed"));
    for (const GuardedSite& site : list.sites())
        add(QStringLiteral("site:") + site.name, site.name, QIcon(), site.symbol);
    chipBox_->updateGeometry();
}

void PrivacySection::toggleChip(const QString& key, bool shown) {
    context_.model.setMuted(key, !shown);
}

void PrivacySection::editList() {
    context_.defaults->set(QStringLiteral("settingsTab"), QStringLiteral("privacy"));
    context_.openSettingsFromPanel();
}

} // namespace vx
