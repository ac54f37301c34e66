#include "ui/settings/PositionPicker.h"

#include "controls/Painting.h"
#include "controls/Palette.h"

#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {
using PresenterSpot = StageSettings::PresenterSpot;
using NameTagSpot = StageSettings::NameTagSpot;

constexpr PresenterSpot kPresenterSpots[] = {PresenterSpot::topLeft, PresenterSpot::topRight,
                                             PresenterSpot::bottomLeft, PresenterSpot::bottom,
                                             PresenterSpot::bottomRight};
constexpr const char* kPresenterWords[] = {"top left", "top right", "bottom left", "bottom centre",
                                           "bottom right"};
constexpr NameTagSpot kNameTagSpots[] = {NameTagSpot::topLeft,    NameTagSpot::top,   NameTagSpot::topRight,
                                         NameTagSpot::centre,     NameTagSpot::lower, NameTagSpot::bottomLeft,
                                         NameTagSpot::bottomRight};
constexpr const char* kNameTagWords[] = {
    "top left",    "top centre",  "top right", "centre", "centre, two thirds down",
    "bottom left", "bottom right"};

// Both enumerations list their places in declared order, so a case's number picks its words.
template <class E, std::size_t N> QString wordsOf(E spot, const char* const (&words)[N]) {
    const auto i = std::size_t(spot);
    return i < N ? QString::fromLatin1(words[i]) : QString();
}

} // namespace

QString presenterSpotWords(PresenterSpot spot) {
    return wordsOf(spot, kPresenterWords);
}

QString nameTagSpotWords(NameTagSpot spot) {
    return wordsOf(spot, kNameTagWords);
}

SpotDot::SpotDot(double diameter, double slop, std::function<bool()> lit, std::function<void()> choose,
                 QWidget* parent)
    : PlainButton(parent), diameter_(diameter), slop_(slop), lit_(std::move(lit)) {
    connect(this, &QAbstractButton::clicked, this, [choose = std::move(choose)] { choose(); });
}

void SpotDot::centreOn(QPointF centre) {
    centre_ = centre;
    // Whole points that cover the circle and its slop; the circle keeps the exact centre inside.
    const double half = diameter_ / 2 + slop_;
    setGeometry(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half).toAlignedRect());
    update();
}

bool SpotDot::reaches(QPointF point) const {
    const double half = diameter_ / 2 + slop_;
    return std::abs(point.x() - centre_.x()) <= half && std::abs(point.y() - centre_.y()) <= half;
}

void SpotDot::paintDot(QPainter& p) const {
    const double r = diameter_ / 2;
    paintChoiceDot(p, QRectF(centre_.x() - r, centre_.y() - r, diameter_, diameter_), lit());
}

void SpotDot::addAccessibleState(QAccessible::State& state) const {
    if (lit()) state.selected = true;
}

// The focus ring is drawn by the picker, over the neighbours' part of the square too.
void SpotDot::focusInEvent(QFocusEvent* e) {
    PlainButton::focusInEvent(e);
    if (parentWidget()) parentWidget()->update();
}

void SpotDot::focusOutEvent(QFocusEvent* e) {
    PlainButton::focusOutEvent(e);
    if (parentWidget()) parentWidget()->update();
}

SpotPicker::SpotPicker(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setFixedSize(kWidth, kHeight);
}

void SpotPicker::addDot(const QString& words, std::function<bool()> lit, std::function<void()> choose) {
    auto* dot = new SpotDot(look_.diameter, look_.slop, std::move(lit), std::move(choose), this);
    dot->setAccessibleName(look_.spokenPrefix + words);
    dot->setToolTip(look_.tipPrefix + words);
    dots_.push_back(dot);
}

void SpotPicker::redrawDots() {
    update();
}

void SpotPicker::placeDots() {
    const auto at = centres(QSizeF(size()));
    for (std::size_t i = 0; i < dots_.size() && i < at.size(); ++i)
        dots_[i]->centreOn(at[i]);
    shareOverlaps();
    update();
}

void SpotPicker::shareOverlaps() {
    for (SpotDot* dot : dots_) {
        const QRect square = dot->geometry();
        QRegion cell;
        bool whole = true;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x) {
                const QPointF point(x + 0.5, y + 0.5);
                const double mine = QLineF(point, dot->centre()).length();
                const bool nearer = std::any_of(dots_.begin(), dots_.end(), [&](const SpotDot* other) {
                    return other != dot && other->reaches(point) &&
                           QLineF(point, other->centre()).length() < mine;
                });
                if (nearer)
                    whole = false;
                else
                    cell += QRect(x - square.left(), y - square.top(), 1, 1);
            }
        if (whole)
            dot->clearMask();
        else
            dot->setMask(cell);
    }
}

void SpotPicker::resizeEvent(QResizeEvent*) {
    placeDots();
}

void SpotPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()), 7, Palette::wellFill().in(this), Palette::hairline().in(this));
    for (const SpotDot* dot : dots_)
        dot->paintDot(p);
}

PresenterSpotPicker::PresenterSpotPicker(Binding<PresenterSpot> spot, QWidget* parent)
    : SpotPicker(
          {14, 4, QStringLiteral("Presenter card position: "), QStringLiteral("Presenter card in the ")},
          parent) {
    addDots(spot, kPresenterSpots, kPresenterWords);
}

// Corners 6 points in from the plate's edges, the bottom dot halfway between the bottom corners.
std::vector<QPointF> PresenterSpotPicker::centres(QSizeF size) const {
    const double r = 6 + 14 / 2.0;
    const double right = size.width() - r, bottom = size.height() - r;
    return {{r, r}, {right, r}, {r, bottom}, {size.width() / 2, bottom}, {right, bottom}};
}

NameTagSpotPicker::NameTagSpotPicker(Binding<NameTagSpot> spot, QWidget* parent)
    : SpotPicker({11, 3, QStringLiteral("Name tag position: "), QStringLiteral("Name tag: ")}, parent) {
    addDots(spot, kNameTagSpots, kNameTagWords);
}

std::vector<QPointF> NameTagSpotPicker::centres(QSizeF size) const {
    const double m = 13, w = size.width(), h = size.height();
    return {{m, m},     {w / 2, m},    {w - m, m}, {w / 2, h / 2 - 4}, {w / 2, 2 * h / 3 + 4},
            {m, h - m}, {w - m, h - m}};
}

} // namespace vx
