#include "stage/StageWindowController.h"

#include "base/TraceLog.h"
#include "base/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr int kNoteHeight = 26;

int roundHalfAway(double v) {
    return int(std::lround(v));
}

// The screen that shows most of the window, or none when it is off every screen.
QScreen* screenShowing(const QWidget* window) {
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    const QRect frame = window->frameGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) best = screen, bestArea = area;
    }
    return best;
}

// Our helper windows: shown over the stage window, never focused, clicks pass through.
QWidget* makePanel(QWidget* stage, const QString& title) {
    auto* w = new QWidget(stage, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                     Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    w->setWindowTitle(title);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

class NoteBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.18f, 0.18f, 0.18f, 0.92f));
        p.drawRoundedRect(QRectF(rect()), 13, 13);
    }
    void resizeEvent(QResizeEvent*) override {
        // Without a compositing manager the corners are cut by a shape instead of transparency.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 13, 13);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

QPixmap symbol(const QString& file, int points, const QColor& tint, qreal dpr) {
    if (!QFile::exists(file)) return {};
    QSvgRenderer svg(file);
    if (!svg.isValid()) return {};
    QPixmap pm(QSize(points, points) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    svg.render(&p, QRectF(0, 0, points, points));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(0, 0, points, points), tint);
    return pm;
}

} // namespace

// --- StageWindow

StageWindow::StageWindow(StageView& view)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      view_(view) {
    setWindowTitle(QStringLiteral("Velantrix: Share This Window"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // A change of the stage paints at once; the 60 Hz timer runs only while something moves, so
    // a still stage costs nothing.
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, &StageWindow::frameTick);
    view_.compositor().setChangeObserver([this] { frameWanted(); });
}

StageWindow::~StageWindow() {
    view_.compositor().setChangeObserver({});
}

void StageWindow::frameTick() {
    if (isVisible() && view_.compositor().needsFrame())
        update();
    else
        frameTimer_.stop();
}

void StageWindow::frameWanted() {
    // A layer settling while it is drawn is in this picture already.
    if (!isVisible() || painting_) return;
    update();
    if (!frameTimer_.isActive()) frameTimer_.start();
}

void StageWindow::showEvent(QShowEvent*) {
    frameWanted();
}

void StageWindow::syncSize() {
    const qreal dpr = devicePixelRatioF();
    view_.showInWindow(dpr);
    view_.compositor().setOutputSize((QSizeF(size()) * dpr).toSize());
    view_.setSize(QSizeF(size()));
}

void StageWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painting_ = true;
    const QImage picture = view_.picture();
    painting_ = false;
    traceSwitch("composed", true);
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    picture.size() != (QSizeF(size()) * devicePixelRatioF()).toSize());
    p.drawImage(QRectF(rect()), picture);
    p.end();
    traceSwitch("painted", true);
}

void StageWindow::resizeEvent(QResizeEvent*) {
    syncSize();
    if (onGeometryChange) onGeometryChange();
}

void StageWindow::moveEvent(QMoveEvent*) {
    if (onGeometryChange) onGeometryChange();
}

void StageWindow::closeEvent(QCloseEvent* event) {
    // The stage window stays; the owner takes everything off stage instead.
    event->ignore();
    if (onCloseRequest) onCloseRequest();
}

void StageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated) onActivated();
    if (event->type() == QEvent::WindowStateChange && onGeometryChange) onGeometryChange();
}

// --- ElidedLabel

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), mode_(mode) {
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), int(alignment()), fontMetrics().elidedText(text(), mode_, width()));
}

// --- StageWindowController

StageWindowController::StageWindowController(Layer::Ptr captureLayer, const Platform& platform,
                                             QObject* parent)
    : QObject(parent),
      view(new StageView(std::move(captureLayer), platform.clock, platform.reduceMotion, this)),
      window(new StageWindow(*view)),
      cover(makePanel(window, QStringLiteral("Velantrix Cover (not for sharing)"))),
      coverTitle(new ElidedLabel(QStringLiteral("Covered on your screen only"), Qt::ElideRight)),
      coverDetail(new ElidedLabel(QString(), Qt::ElideMiddle)),
      note(makePanel(window, QStringLiteral("Velantrix Note (not for sharing)"))),
      noteLabel(new ElidedLabel(
          QStringLiteral(
              "Only you see this line. Your audience sees this screen until you put something on stage."),
          Qt::ElideRight)),
      clock_(platform.clock), defaults_(platform.defaults->standard()),
      reduceMotion_(platform.reduceMotion), windowList_(platform.windowList), ownPid_(platform.ownPid),
      sharing_(platform.windowSharing), aspectCheck_(platform.clock) {
    window->setMinimumSize(480, 270);
    restoreFrame();

    // The cover: a symbol, the headline and what the audience sees, centred.
    cover->setAccessibleName(QStringLiteral("Stage cover"));
    cover->setAutoFillBackground(true);
    auto* coverLayout = new QVBoxLayout(cover);
    coverLayout->setSpacing(10);
    coverLayout->addStretch();
    const QColor secondary = cover->palette().color(QPalette::PlaceholderText);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignHCenter);
    const QPixmap pm = symbol(QStringLiteral(":/icons/phosphor/video-conference-fill.svg"), 40, secondary,
                              window->devicePixelRatioF());
    if (pm.isNull())
        icon->hide();
    else
        icon->setPixmap(pm);
    coverLayout->addWidget(icon);
    QFont titleFont = coverTitle->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    coverTitle->setFont(titleFont);
    coverTitle->setAlignment(Qt::AlignCenter);
    QFont detailFont = coverDetail->font();
    detailFont.setPixelSize(14);
    coverDetail->setFont(detailFont);
    coverDetail->setAlignment(Qt::AlignCenter);
    QPalette detailPalette = coverDetail->palette();
    detailPalette.setColor(QPalette::WindowText, secondary);
    coverDetail->setPalette(detailPalette);
    coverLayout->addWidget(coverTitle);
    coverLayout->addWidget(coverDetail);
    coverLayout->addStretch();
    coverLayout->setContentsMargins(20, 0, 20, 0);

    // The note: a dark pill with one line of white text.
    note->setAttribute(Qt::WA_TranslucentBackground);
    auto* pill = new NoteBackground(note);
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(pill);
    auto* pillLayout = new QVBoxLayout(pill);
    pillLayout->setContentsMargins(14, 0, 14, 0);
    QFont noteFont = noteLabel->font();
    noteFont.setPixelSize(12);
    noteFont.setWeight(QFont::Medium);
    noteLabel->setFont(noteFont);
    noteLabel->setAlignment(Qt::AlignCenter);
    QPalette notePalette = noteLabel->palette();
    notePalette.setColor(QPalette::WindowText, Qt::white);
    noteLabel->setPalette(notePalette);
    pillLayout->addWidget(noteLabel);

    window->onCloseRequest = [this, alive = lifetime_.token()] {
        if (alive && onCloseRequest) onCloseRequest();
    };
    window->onGeometryChange = [this, alive = lifetime_.token()] {
        if (!alive) return;
        followStage();
        saveFrame();
        keepAspectAfterResize();
    };
    window->onActivated = [this, alive = lifetime_.token()] {
        if (alive) orderPanelsAbove();
    };
    view->onPictureChange = [this, alive = lifetime_.token()] {
        if (alive) updateNote();
    };
}

StageWindowController::~StageWindowController() {
    delete window;
}

void StageWindowController::restoreFrame() {
    QSize size(1280, 720);
    const auto stored = defaults_->stringValue(kFrameKey);
    if (stored) {
        const QStringList parts = stored->split(' ');
        bool ok = parts.size() == 4;
        int v[4] = {};
        for (int i = 0; ok && i < 4; ++i)
            v[i] = parts[i].toInt(&ok);
        if (ok && v[2] > 0 && v[3] > 0) {
            const QRect saved(v[0], v[1], v[2], v[3]);
            // A frame saved on a screen that is gone keeps its size but comes back into sight.
            const auto screens = QGuiApplication::screens();
            if (std::any_of(screens.begin(), screens.end(),
                            [&](QScreen* s) { return s->availableGeometry().intersects(saved); })) {
                window->setGeometry(saved);
                return;
            }
            size = saved.size();
        }
    }
    window->resize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void StageWindowController::show() {
    applyAspect();
    // Ordered front without taking the keyboard from the presenter; the action that brings the
    // stage forward makes it key itself.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->raise();
    if (!pixelsKept_) {
        sharing_->keepPixels(window->winId());
        pixelsKept_ = true;
    }
    hintAspect();
    updateCover();
    for (const double delay : {0.0, 0.3, 1.0})
        clock_->schedule(delay, [this, alive = lifetime_.token()] {
            if (alive) orderPanelsAbove();
        });
}

void StageWindowController::setParked(bool on) {
    if (parked == on) return;
    parked = on;
    updateCover();
}

void StageWindowController::setAspect(QSizeF value) {
    if (aspect == value) return;
    aspect = value;
    applyAspect();
}

void StageWindowController::setCoverText(const QString& text) {
    coverText = text;
    coverDetail->setText(text);
}

void StageWindowController::applyAspect() {
    const double w = aspect.width(), h = aspect.height();
    if (w <= 0 || h <= 0) return;
    window->setMinimumSize(480, roundHalfAway(480 * h / w));
    hintAspect();
    if (window->isFullScreen()) return;
    const QRect content = window->geometry();
    const double ratio = content.height() > 0 ? double(content.width()) / content.height() : 0;
    if (std::abs(ratio - w / h) <= 0.005) return;
    int newW = content.width();
    int newH = roundHalfAway(content.width() * h / w);
    if (QScreen* screen = screenShowing(window)) {
        const int visible = screen->availableGeometry().height();
        if (newH > visible - 40) {
            newH = int(std::floor(visible - 40.0));
            newW = roundHalfAway(w * newH / h);
        }
    }
    // The top-left corner stays where it was.
    window->setGeometry(content.x(), content.y(), newW, newH);
    hintAspect();
    saveFrame();
    if (parked && coverShown_) cover->setGeometry(window->geometry());
    placeNote();
}

void StageWindowController::hintAspect() {
    // Asking for the id before the first show would make the native window too early, without
    // the attributes show() sets.
    if (window->windowHandle() && aspect.width() > 0 && aspect.height() > 0)
        sharing_->keepAspect(window->winId(), aspect);
}

void StageWindowController::keepAspectAfterResize() {
    // A window manager that honours the hint never leaves the aspect; for one that does not, the
    // size is corrected when the presenter has let go, not while dragging.
    aspectCheck_.start(0.3, false, [this, alive = lifetime_.token()] {
        if (!alive || window->isFullScreen() || window->isMaximized() || !window->isVisible()) return;
        applyAspect();
    });
}

void StageWindowController::updateCover() {
    if (parked && window->isVisible()) {
        cover->setGeometry(window->geometry());
        if (!coverShown_) {
            cover->show();
            cover->raise();
            coverShown_ = true;
        }
    } else {
        if (coverShown_) cover->hide();
        coverShown_ = false;
    }
    updateNote();
}

void StageWindowController::updateNote() {
    if (!parked && !view->hasPicture() && window->isVisible()) {
        placeNote();
        if (!noteShown_) {
            note->show();
            note->raise();
            noteShown_ = true;
        }
    } else {
        if (noteShown_) note->hide();
        noteShown_ = false;
    }
}

void StageWindowController::placeNote() {
    if (!noteShown_ && (parked || view->hasPicture())) return;
    const QRect content = window->geometry();
    // The text's width rounded up: rounded down, the label would cut the last letters off.
    const int text = int(std::ceil(QFontMetricsF(noteLabel->font()).horizontalAdvance(noteLabel->text())));
    const int w = std::min(text + 28, content.width() - 32);
    // 16 points above the content's bottom edge (the screen's y points down).
    note->setGeometry(content.x() + (content.width() - w) / 2,
                      content.y() + content.height() - 16 - kNoteHeight, w, kNoteHeight);
}

void StageWindowController::saveFrame() {
    if (window->isFullScreen()) return;
    const QRect g = window->geometry();
    defaults_->set(kFrameKey,
                   QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

void StageWindowController::followStage() {
    if (parked && coverShown_) cover->setGeometry(window->geometry());
    placeNote();
}

void StageWindowController::orderPanelsAbove() {
    // Directly above the stage (or its cover), not over everything: a re-run must not lift the
    // controls over an application the presenter has switched to since.
    QWidget* base = coverShown_ && cover->isVisible() ? cover : window;
    // Where the window manager raises instead, nothing is ordered while another program's window
    // is in front of the stage.
    for (const WindowInfo& w : windowList_->windowsAbove(std::uint32_t(base->winId())))
        if (w.ownerPid != ownPid_) return;
    const auto windows = QApplication::topLevelWidgets();
    auto placeFirst = [&](const std::function<bool(QWidget*)>& test) {
        for (QWidget* w : windows) {
            if (w == window || w == cover || !w->isVisible() || !test(w)) continue;
            windowList_->orderAbove(w->winId(), base->winId());
            base = w;
            return;
        }
    };
    placeFirst([](QWidget* w) {
        return w->objectName().contains(QStringLiteral("control")) ||
               w->windowTitle() == QStringLiteral("Velantrix Controls");
    });
    placeFirst([](QWidget* w) { return w->objectName() == QStringLiteral("welcome"); });
}

} // namespace vx
