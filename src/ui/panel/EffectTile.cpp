#include "ui/panel/EffectTile.h"

#include "base/Clock.h"
#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "privacy/PrivacyList.h"

#include <QPainter>
#include <cmath>

namespace vx {

namespace {
constexpr double kSymbolPoints = 18, kTitlePoints = 12, kDetailPoints = 10;

QFont titleFont() {
    return uiFont(kTitlePoints, QFont::DemiBold);
}
QFont detailFont() {
    return uiFont(kDetailPoints, QFont::Medium);
}
QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}
QColor onBrand(double opacity) {
    QColor c = Palette::onBrand();
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
QString lineOrSpace(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}
} // namespace

QColor recordRed() {
    return sRGBColor(1.0, 0.231, 0.188);
}

QString recordElapsedText(double seconds) {
    const qint64 s = std::isfinite(seconds) ? qint64(std::trunc(seconds)) : 0;
    if (s >= 3600) return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    const qint64 m = std::max<qint64>(s, 0);
    return QString::asprintf("%lld:%02lld", m / 60, m % 60);
}

TileButton::TileButton(QWidget* parent) : PlainButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TileButton::sizeHint() const {
    const double h = kPadY + kSymbolFrame + kGap + QFontMetricsF(titleFont()).height() + kGap +
                     QFontMetricsF(detailFont()).height() + kPadY;
    return {96, int(std::ceil(h))};
}

QSize TileButton::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void TileButton::setKeys(const QString& keys) {
    if (keys == keys_) return;
    keys_ = keys;
    update();
}

void TileButton::restyle() {
    update();
    Q_EMIT lookChanged();
}

void TileButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.6);
    const Face f = face();
    const QRectF r = rect();
    QBrush fill;
    QColor stroke = Palette::hairline().in(this);
    switch (f.fill) {
    case Fill::brand:
        fill = Palette::brandGradient(r, layoutDirection());
        stroke = white(0.25);
        break;
    case Fill::recording: {
        QColor red = recordRed();
        red.setAlphaF(0.85f);
        fill = red;
        stroke = white(0.25);
        break;
    }
    case Fill::rest:
        fill = hovering() && isEnabled() ? Palette::hoverFill().in(this) : Palette::cardFill().in(this);
        break;
    }
    paintCard(p, r, kRadius, fill, stroke);

    double y = kPadY;
    const double side = SymbolIcon::side(kSymbolPoints);
    SymbolIcon::paint(p, QRectF(r.center().x() - side / 2, y + (kSymbolFrame - side) / 2, side, side),
                      f.symbol, f.symbolInk);
    y += kSymbolFrame + kGap;

    // Title and detail stay on one line each, elided when the tile is narrow.
    const double room = std::max(0.0, r.width() - 8);
    const auto line = [&](const QFont& font, const QString& text, const QColor& ink, bool digits) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(ink);
        if (digits) {
            drawTabular(p, QPointF(r.center().x() - tabularWidth(fm, text) / 2, y + fm.ascent()), fm, text);
        } else {
            p.drawText(QRectF(4, y, room, fm.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, room));
        }
        y += fm.height() + kGap;
    };
    line(titleFont(), f.title, f.titleInk, false);
    line(detailFont(), lineOrSpace(f.detail), f.detailInk, f.digits);
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), kRadius));
}

EffectTile::EffectTile(const QString& title, const QString& symbol, const QString& help, Binding<bool> isOn,
                       QWidget* parent)
    : Toggleable(parent), title_(title), symbol_(symbol), isOn_(std::move(isOn)) {
    setAccessibleName(title);
    setHelp(help);
    shown_ = isOn_.get();
    connect(this, &QAbstractButton::clicked, this, [this] { isOn_.set(!isOn_.get()); });
    isOn_.observe(this, [this] {
        const bool on = isOn_.get();
        if (on != shown_) {
            shown_ = on;
            announceToggle();
        }
        restyle();
    });
}

void EffectTile::setHelp(const QString& help) {
    setToolTip(help);
    setAccessibleDescription(help);
}

TileButton::Face EffectTile::face() const {
    const bool on = isOn();
    const auto& ink = Palette::primaryInk();
    return {symbol_,
            on ? Palette::onBrand() : ink.in(this, 0.7),
            title_,
            on ? Palette::onBrand() : ink.in(this, 0.85),
            keys_,
            on ? onBrand(0.75) : ink.in(this, 0.5),
            on ? Fill::brand : Fill::rest};
}

RecordTile::RecordTile(AppModel& model, QWidget* parent)
    : TileButton(parent), model_(model), ticker_(std::make_unique<Timer>(model.clock())) {
    setToolTip(QStringLiteral(
        "Save what's on the stage as a video, with your microphone. Sound options are in Settings."));
    connect(this, &QAbstractButton::clicked, this, [this] { model_.toggleRecording(); });
    connect(&model, &AppModel::changed, this, [this](AppModel::Property property) {
        if (property == AppModel::Property::recordingSince || property == AppModel::Property::recordingBusy)
            refresh();
    });
    refresh();
}

RecordTile::~RecordTile() = default;

TileButton::Face RecordTile::face() const {
    const auto& since = model_.recordingSince();
    const auto& ink = Palette::primaryInk();
    const QString title = model_.recordingBusy() ? QStringLiteral("One moment…")
                          : since                ? QStringLiteral("Stop")
                                                 : QStringLiteral("Record");
    if (!since)
        return {QStringLiteral("record.circle"),
                recordRed(),
                title,
                ink.in(this, 0.85),
                keys_,
                ink.in(this, 0.5),
                Fill::rest};
    const double elapsed = since->msecsTo(model_.clock()->wallNow()) / 1000.0;
    return {QStringLiteral("stop.circle.fill"), Qt::white,   title,           Qt::white,
            recordElapsedText(elapsed),         white(0.85), Fill::recording, /*digits=*/true};
}

void RecordTile::refresh() {
    // Further clicks wait until a start or stop is over.
    setEnabled(!model_.recordingBusy());
    setAccessibleName(model_.recordingSince() ? QStringLiteral("Stop recording")
                                              : QStringLiteral("Record the stage"));
    ticker_->stop();
    if (model_.recordingSince()) tick();
    restyle();
}

void RecordTile::tick() {
    update();
    // The clock turns over on whole seconds since the recording began.
    const auto& since = model_.recordingSince();
    if (!since) return;
    const double elapsed = since->msecsTo(model_.clock()->wallNow()) / 1000.0;
    const double next = elapsed < 0 ? -elapsed : 1.0 - std::fmod(elapsed, 1.0);
    ticker_->start(next, false, [this] { tick(); });
}

PrivacyTile::PrivacyTile(AppModel& model, std::function<void()> openPrivacySettings, QWidget* parent)
    : EffectTile(QStringLiteral("Privacy"), QStringLiteral("eye.slash.fill"), QString(),
                 Binding<bool>{[&model] { return !model.guarded().isEmpty() && !model.guardPaused(); },
                               [&model, open = std::move(openPrivacySettings)](const bool& on) {
                                   // An empty list has nothing to pause: the click leads to the list.
                                   if (model.guarded().isEmpty()) {
                                       if (open) open();
                                       return;
                                   }
                                   model.setGuardPaused(!on);
                               },
                               [&model](QObject* context, std::function<void()> onChange) {
                                   QObject::connect(&model, &AppModel::changed, context,
                                                    [onChange](AppModel::Property property) {
                                                        if (property == AppModel::Property::guarded ||
                                                            property == AppModel::Property::guardPaused)
                                                            onChange();
                                                    });
                               }},
                 parent),
      model_(model) {
    refreshHelp();
    connect(&model, &AppModel::changed, this, [this](AppModel::Property property) {
        if (property == AppModel::Property::guarded) refreshHelp();
    });
}

void PrivacyTile::refreshHelp() {
    setHelp(model_.guarded().isEmpty()
                ? QStringLiteral("Choose the apps and sites your audience should never see")
                : QStringLiteral("Keep the apps and sites on your privacy list off stage"));
}

} // namespace vx
