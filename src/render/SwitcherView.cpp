#include "render/SwitcherView.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "render/SwitcherState.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vx {

namespace {

constexpr double kPadSide = 16, kPadTop = 16, kPadBottom = 8;
constexpr double kGap = 6; // between tiles
constexpr double kTileMargin = 20;
constexpr double kCaptionRoom = 32;
constexpr double kCaptionGap = 4;
constexpr double kCaptionLineGap = 1;
constexpr double kCaptionReach = 2.6; // widest caption, in tile widths
constexpr double kSecondary = 0.55;

} // namespace

QImage resizedIcon(const QImage& image, double size, double scale) {
    const double points = image.width() / image.devicePixelRatio();
    if (points >= size) return image;
    const int pixels = int(std::ceil(size * scale));
    QImage copy = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy.setDevicePixelRatio(scale);
    return copy;
}

SwitcherTile::SwitcherTile(StageSource source, bool selected, bool onStage, QWidget* parent)
    : PlainButton(parent), source_(std::move(source)), selected_(selected), onStage_(onStage) {
    // Nothing types into the switcher; its tiles are only tapped.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(displayLike(source_) ? source_.title
                                           : source_.title + QStringLiteral(", ") + source_.detail);
}

bool SwitcherTile::displayLike(const StageSource& source) {
    return source.isDisplay() || (source.isSample() && !source.listsAsWindow());
}

QString SwitcherTile::accessibleValue() const {
    return onStage_ ? QStringLiteral("On stage now") : QString();
}

void SwitcherTile::addAccessibleState(QAccessible::State& state) const {
    state.selectable = true;
    state.selected = selected_;
}

SwitcherView::SwitcherView(SwitcherState& state, std::function<void(const QString&)> choose, bool flat,
                           QWidget* parent)
    : GlassSurface(30, true, flat, parent), state_(state), choose_(std::move(choose)) {
    connect(&state_, &SwitcherState::changed, this, &SwitcherView::rebuild);
    rebuild();
}

SwitcherView::~SwitcherView() = default;

QList<SwitcherTile*> SwitcherView::tiles() const {
    QList<SwitcherTile*> out;
    for (const auto& t : tiles_)
        if (t) out << t.data();
    return out;
}

SwitcherView::Placement SwitcherView::placement(qsizetype index, qsizetype count) {
    if (count < 2) return Placement::centre;
    if (index == 0) return Placement::leading;
    if (index == count - 1) return Placement::trailing;
    return Placement::centre;
}

QRectF SwitcherView::tileRect(const QRectF& column) const {
    const double side = state_.iconSize() + kTileMargin;
    return QRectF(column.topLeft(), QSizeF(side, side));
}

QRectF SwitcherView::captionRect(const QRectF& column, double width, Placement placement) const {
    const QRectF tile = tileRect(column);
    const double left = placement == Placement::leading    ? tile.left()
                        : placement == Placement::trailing ? tile.right() - width
                                                           : tile.center().x() - width / 2;
    const QFontMetricsF title(uiFont(12, QFont::DemiBold)), second(uiFont(10.5));
    return QRectF(left, tile.bottom() + kCaptionGap, width,
                  title.height() + kCaptionLineGap + second.height());
}

QString SwitcherView::emptyMessage() const {
    if (!state_.matches().isEmpty()) return {};
    return QStringLiteral("Nothing matches \u201c") + state_.query() + QStringLiteral("\u201d");
}

QSize SwitcherView::sizeHint() const {
    const double s = state_.iconSize();
    const qsizetype n = std::max<qsizetype>(1, state_.all().size());
    const double row = double(n) * (s + kTileMargin) + kGap * double(n - 1) + 2 * kPadSide;
    return QSize(int(std::min(1400.0, std::max(300.0, row))),
                 int(s + kTileMargin + kCaptionRoom + kPadTop + kPadBottom));
}

void SwitcherView::rebuild() {
    // A tile may be the sender of the tap that changed the state: it goes once the tap is over.
    for (const auto& t : tiles_) {
        if (!t) continue;
        t->hide();
        t->deleteLater();
    }
    tiles_.clear();
    for (const StageSource& source : state_.matches()) {
        auto* tile =
            new SwitcherTile(source, state_.selection() == source.id, state_.current() == source.id, this);
        connect(tile, &QAbstractButton::clicked, this, [this, id = source.id] {
            if (choose_) choose_(id);
        });
        tile->show();
        tiles_ << tile;
    }
    placeTiles();
    update();
}

void SwitcherView::resizeEvent(QResizeEvent* event) {
    GlassSurface::resizeEvent(event);
    placeTiles();
}

void SwitcherView::placeTiles() {
    const double s = state_.iconSize();
    const double column = s + kTileMargin;
    const auto n = double(tiles_.size());
    const double row = n * column + kGap * std::max(0.0, n - 1);
    // The row is centred in the strip, even when it is wider than the strip.
    double x = kPadSide + (width() - 2 * kPadSide - row) / 2;
    for (const auto& t : tiles_) {
        t->setGeometry(QRectF(x, kPadTop, column, column + kCaptionRoom).toAlignedRect());
        x += column + kGap;
    }
}

void SwitcherView::paintEvent(QPaintEvent* event) {
    GlassSurface::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipPath(outline());
    const QList<SwitcherTile*> shown = tiles();
    for (const SwitcherTile* tile : shown)
        paintTile(p, *tile);
    for (const SwitcherTile* tile : shown)
        if (tile->selected()) paintCaption(p, *tile);
    const QString message = emptyMessage();
    if (!message.isEmpty()) {
        const QRectF strip(kPadSide, kPadTop, width() - 2 * kPadSide,
                           state_.iconSize() + kTileMargin + kCaptionRoom);
        p.setFont(uiFont(13));
        p.setPen(Palette::primaryInk().in(this, kSecondary));
        p.drawText(strip, Qt::AlignCenter | Qt::TextWordWrap, message);
    }
}

void SwitcherView::paintTile(QPainter& p, const SwitcherTile& tile) const {
    const double s = state_.iconSize();
    const QRectF proper = tileRect(QRectF(tile.geometry()));
    if (tile.selected())
        paintCard(p, proper, 0.26 * s, Palette::primaryInk().in(this, 0.12),
                  Palette::primaryInk().in(this, 0.22), 1.5);
    const QRectF frame(proper.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    paintIcon(p, tile.source(), frame);
}

void SwitcherView::paintIcon(QPainter& p, const StageSource& source, const QRectF& frame) const {
    const double s = frame.width();
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage image(QSize(int(std::ceil(s * scale)), int(std::ceil(s * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF all(0, 0, s, s);
        const bool display = SwitcherTile::displayLike(source);
        if (!display && !source.icon.isNull()) {
            const int wanted = int(std::ceil(s * scale));
            const QSize natural = source.icon.actualSize(QSize(wanted, wanted));
            ip.drawImage(all, resizedIcon(source.icon.pixmap(natural).toImage(), s, scale));
        } else {
            const double inset = (display ? 0.1 : 0.12) * s;
            SymbolIcon::paint(ip, all.adjusted(inset, inset, -inset, -inset),
                              QString::fromLatin1(display ? "display" : "macwindow"),
                              Palette::primaryInk().in(this, 0.85));
        }
    }
    paintShadow(p, image, frame, QColor::fromRgbF(0, 0, 0, 0.18f), 3, QPointF(0, 1.5));
    p.drawImage(frame, image);
}

void SwitcherView::paintCaption(QPainter& p, const SwitcherTile& tile) const {
    const StageSource& source = tile.source();
    const double reach = kCaptionReach * (state_.iconSize() + kTileMargin);
    const QFont titleFont = uiFont(12, QFont::DemiBold), secondFont = uiFont(10.5);
    const QFontMetricsF titleMetrics(titleFont), secondMetrics(secondFont);
    const QString title = titleMetrics.elidedText(source.title, Qt::ElideMiddle, reach);

    // The second line: the query after a magnifying glass, else where the source stands.
    const bool searching = !state_.query().isEmpty();
    const double glass = searching ? SymbolIcon::side(10.5) : 0;
    const double space = searching ? secondMetrics.horizontalAdvance(QLatin1Char(' ')) : 0;
    QString second = searching                            ? state_.query()
                     : tile.onStage()                     ? QStringLiteral("On stage now")
                     : !SwitcherTile::displayLike(source) ? source.detail
                                                          : QString();
    second = secondMetrics.elidedText(second, Qt::ElideMiddle, reach - glass - space);
    const double secondWidth =
        second.isEmpty() && !searching ? 0 : glass + space + secondMetrics.horizontalAdvance(second);
    const double width = std::max(titleMetrics.horizontalAdvance(title), secondWidth);

    const qsizetype index = tiles().indexOf(const_cast<SwitcherTile*>(&tile));
    const QRectF box = captionRect(QRectF(tile.geometry()), width, placement(index, tiles().size()));
    const QColor primary = Palette::primaryInk().in(this);
    p.setFont(titleFont);
    p.setPen(primary);
    p.drawText(QRectF(box.left(), box.top(), width, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               title);
    if (secondWidth <= 0) return;
    const QColor secondary = Palette::primaryInk().in(this, kSecondary);
    const double top = box.top() + titleMetrics.height() + kCaptionLineGap;
    double x = box.left() + (width - secondWidth) / 2;
    if (searching) {
        SymbolIcon::paint(p, QRectF(x, top + (secondMetrics.height() - glass) / 2, glass, glass),
                          QStringLiteral("magnifyingglass"), secondary);
        x += glass + space;
    }
    p.setFont(secondFont);
    p.setPen(secondary);
    p.drawText(QPointF(x, top + secondMetrics.ascent()), second);
}

} // namespace vx
