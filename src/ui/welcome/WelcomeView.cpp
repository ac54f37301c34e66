#include "ui/welcome/WelcomeView.h"

#include "base/Async.h"
#include "base/Defaults.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/WindowSurface.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "model/ShortcutStore.h"
#include "telemetry/Telemetry.h"
#include "ui/welcome/CapsuleButton.h"
#include "ui/welcome/HeroParts.h"
#include "ui/welcome/WelcomeVideo.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr double kAccentSeconds = 0.4, kStepSeconds = 0.25;
constexpr double kCapsuleLong = 18, kCapsuleShort = 6, kCapsuleGap = 6, kCapsuleHeight = 6;

// "Open Settings" and "Skip for now": plain text that acts like a button.
class TextButton : public PlainButton {
public:
    TextButton(const QString& text, QWidget* parent) : PlainButton(parent) {
        setText(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return QSizeF(textWidth(text(), 12, QFont::Normal) + 4, lineHeight(12) + 4).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        textAt(p, text(), 12, QFont::Normal, 2, height() / 2.0,
               Palette::primaryInk().in(this, hovering() ? 0.8 : 0.6));
        paintFocusRing(p, roundedRect(QRectF(rect()), 4));
    }
};

// The footer's plate: wellFill to the window's edges under a hairline rule.
class FooterPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Palette::wellFill().in(this));
        p.fillRect(QRectF(0, 0, width(), 1), Palette::hairline().in(this));
    }
};

// A fixed-width group of the footer, its buttons at one end.
QWidget* footerGroup(Qt::Alignment side, QHBoxLayout*& row, QWidget* parent) {
    auto* group = new QWidget(parent);
    group->setFixedWidth(190);
    row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (side & Qt::AlignRight) row->addStretch(1);
    return group;
}

std::optional<QString> idOf(const std::optional<StageSource>& source) {
    if (!source) return std::nullopt;
    return source->id;
}

} // namespace

WelcomeStepIndicator::WelcomeStepIndicator(QWidget* parent)
    : QWidget(parent), move_(this), frames_(this, [this] { return move_.running(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(welcomeStepText(0));
}

void WelcomeStepIndicator::setPage(int page) {
    page = clampWelcomePage(page);
    setAccessibleName(welcomeStepText(page));
    if (page == page_) return;
    previous_ = page_;
    page_ = page;
    // Plays whatever the Reduce Motion setting says: it is how a page change is seen at all.
    move_.start(kStepSeconds, Tween::Curve::easeInOut);
    frames_.kick();
    updateGeometry();
}

double WelcomeStepIndicator::capsuleWidth(int index) const {
    auto width = [](bool current) { return current ? kCapsuleLong : kCapsuleShort; };
    return mix(width(index == previous_), width(index == page_), move_.value());
}

QSize WelcomeStepIndicator::sizeHint() const {
    double titles = 0;
    for (int i = 0; i < kWelcomePageCount; ++i)
        titles = std::max(titles, textWidth(welcomePageTitle(i), 10.5, QFont::Medium));
    const double capsules = kCapsuleLong + (kWelcomePageCount - 1) * (kCapsuleShort + kCapsuleGap);
    return QSizeF(std::max(titles, capsules) + 2, kCapsuleHeight + 5 + lineHeight(10.5, QFont::Medium))
        .toSize();
}

void WelcomeStepIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double total = (kWelcomePageCount - 1) * kCapsuleGap;
    for (int i = 0; i < kWelcomePageCount; ++i)
        total += capsuleWidth(i);
    double x = width() / 2.0 - total / 2;
    const double t = move_.value();
    for (int i = 0; i < kWelcomePageCount; ++i) {
        const QRectF pill(x, 0, capsuleWidth(i), kCapsuleHeight);
        fillPath(p, capsule(pill), Palette::primaryInk().in(this, 0.2));
        const double current = i == page_ ? t : i == previous_ ? 1 - t : 0;
        if (current > 0) {
            p.save();
            p.setOpacity(current);
            fillPath(p, capsule(pill), Palette::brandGradient(pill));
            p.restore();
        }
        x += pill.width() + kCapsuleGap;
    }
    p.setFont(uiFont(10.5, QFont::Medium));
    p.setPen(Palette::primaryInk().in(this, 0.55));
    p.drawText(QRectF(0, kCapsuleHeight + 5, width(), lineHeight(10.5, QFont::Medium)), Qt::AlignCenter,
               welcomePageTitle(page_));
}

WelcomeView::WelcomeView(AppModel& model, Telemetry* telemetry, std::shared_ptr<Defaults> standard,
                         qint64 page, std::optional<bool> accessOverride, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), telemetry_(telemetry), standard_(std::move(standard)),
      clock_(model.clock()), accessOverride_(accessOverride), actions_(std::move(actions)),
      page_(clampWelcomePage(page)), onStage_(idOf(model.current())), check_(clock_), accentTween_(this),
      frames_(this, [this] { return accentTween_.running(); }) {
    setFixedSize(kWidth, kHeight);
    setAccessibleName(QStringLiteral("Welcome to Velantrix"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A page that holds more than the window (the consent card in a long language) scrolls
    // rather than cutting its text off.
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* area = new QWidget(scroll);
    auto* areaBox = new QVBoxLayout(area);
    // The card sits 40 points from the top; the room for its shadow lies above that.
    areaBox->setContentsMargins(40, 40 - int(Hero::kShadowRoom.top()), 40, 0);
    WelcomePageView::Actions pageActions;
    pageActions.requestAccess = [this] { model_.requestScreenAccess(); };
    pageActions.openVideo = [this] {
        if (actions_.openUrl) actions_.openUrl(QString::fromUtf8(kWelcomeVideoUrl));
    };
    pageActions.showSource = [this](const StageSource& source) {
        spawn(model_.show(source, std::nullopt, false), "welcome: show source");
    };
    // The consent card belongs only where a check-in can happen at all.
    pageView_ = new WelcomePageView(telemetry_ && telemetry_->endpoint() ? telemetry_ : nullptr,
                                    std::move(pageActions), area);
    areaBox->addWidget(pageView_);
    scroll->setWidget(area);
    area->setAutoFillBackground(false); // the page's tint shows through
    column->addWidget(scroll, 1);
    column->addWidget(buildFooter());

    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (continue_->isEnabled()) advanceOrFinish();
        });
    }
    connect(&model_, &AppModel::changed, this, [this](AppModel::Property property) {
        using P = AppModel::Property;
        if (property == P::current || property == P::sources || property == P::hasScreenAccess)
            modelChanged();
    });
    connect(&model_.shortcuts(), &ShortcutStore::bindingsChanged, this, [this] { refresh(); });
    check_.start(1.0, true, [this] { permissionTick(); });

    accent_ = accentFrom_ = welcomeAccentColor(facts());
    refresh();
}

WelcomeView::~WelcomeView() {
    lifetime_.end();
}

QWidget* WelcomeView::buildFooter() {
    auto* footer = new FooterPlate(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);

    QHBoxLayout* left = nullptr;
    row->addWidget(footerGroup(Qt::AlignLeft, left, footer));
    settings_ = new TextButton(QStringLiteral("Open Settings"), footer);
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        if (actions_.done) actions_.done();
        if (actions_.openSettings) actions_.openSettings();
    });
    skip_ = new TextButton(QStringLiteral("Skip for now"), footer);
    connect(skip_, &QAbstractButton::clicked, this, [this] { turnPage(+1); });
    left->addWidget(settings_);
    left->addWidget(skip_);
    left->addStretch(1);

    row->addStretch(1);
    steps_ = new WelcomeStepIndicator(footer);
    steps_->setPage(page_);
    row->addWidget(steps_);
    row->addStretch(1);

    QHBoxLayout* right = nullptr;
    row->addWidget(footerGroup(Qt::AlignRight, right, footer));
    back_ = new PillButton(
        QStringLiteral("Back"), QStringLiteral("chevron.left"), QString(), [this] { turnPage(-1); }, footer);
    continue_ = new CapsuleButton(QStringLiteral("Continue"), QMarginsF(20, 7, 20, 7), footer);
    connect(continue_, &QAbstractButton::clicked, this, [this] { advanceOrFinish(); });
    right->addWidget(back_);
    right->addWidget(continue_);
    return footer;
}

bool WelcomeView::screenAccessAllowed() const {
    return accessOverride_.value_or(model_.hasScreenAccess());
}

WelcomeFacts WelcomeView::facts() const {
    WelcomeFacts f;
    f.page = page_;
    f.accessAllowed = screenAccessAllowed();
    f.progress = tryProgress_;
    f.offer = tryPageSources(model_.windowSources(), model_.displaySources());
    if (auto combo = model_.shortcuts().combo(StageAction::shareWindow))
        f.shortcutText = combo->displayText(model_.keyNames());
    f.usageCard = telemetry_ && telemetry_->endpoint().has_value();
    f.videoLink =
        QString::fromUtf8(kWelcomeVideoUrl).startsWith(QStringLiteral("https://")) && actions_.openUrl;
    return f;
}

QColor WelcomeView::pageAccentColor() const {
    return welcomeAccentColor(facts());
}

bool WelcomeView::held() const {
    return turnedAt_ && clock_->now() - *turnedAt_ <= kTurnHold;
}

void WelcomeView::turnPage(int delta) {
    if (held()) return;
    setPage(clampWelcomePage(qint64(page_) + delta));
}

void WelcomeView::advanceOrFinish() {
    if (held()) return;
    if (page_ == int(WelcomePage::tryIt)) {
        if (actions_.done) actions_.done();
        return;
    }
    turnPage(+1);
}

void WelcomeView::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    pageChanged(page);
}

void WelcomeView::pageChanged(int newPage) {
    turnedAt_ = clock_->now();
    standard_->set(QStringLiteral("welcomePage"), newPage);
    steps_->setPage(newPage);
    announceAlert(steps_);
    if (newPage == int(WelcomePage::tryIt) && model_.hasScreenAccess()) noteOnStage();
    refresh();
}

void WelcomeView::noteOnStage() {
    tryProgress_.noteTriedSource(idOf(model_.current()));
    // Offer what is open right now.
    spawn(
        [](AppModel* model, Lifetime::Token alive) -> QCoro::Task<> {
            if (alive) co_await model->reloadSources();
        }(&model_, lifetime_.token()),
        "welcome: reload sources");
}

void WelcomeView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (page_ == int(WelcomePage::tryIt) && model_.hasScreenAccess()) {
        noteOnStage();
        refresh();
    }
}

void WelcomeView::permissionTick() {
    if (page_ == int(WelcomePage::permission)) model_.recheckScreenAccess();
}

void WelcomeView::modelChanged() {
    const auto id = idOf(model_.current());
    if (id != onStage_) {
        onStage_ = id;
        if (page_ == int(WelcomePage::tryIt)) tryProgress_.noteTriedSource(id);
    }
    refresh();
}

void WelcomeView::refresh() {
    const WelcomeFacts f = facts();
    pageView_->show(welcomePageContent(f), onStage_);

    const bool tryPage = page_ == int(WelcomePage::tryIt);
    settings_->setVisible(tryPage);
    settings_->setEnabled(bool(actions_.openSettings));
    skip_->setVisible(page_ == int(WelcomePage::permission) && !f.accessAllowed);
    back_->setVisible(page_ > 0);
    continue_->setText(tryPage ? QStringLiteral("Start") : QStringLiteral("Continue"));
    continue_->setAccessibleName(continue_->text());
    const bool blocked = page_ == int(WelcomePage::permission) && !f.accessAllowed;
    continue_->setEnabled(!blocked);
    continue_->setToolTip(blocked ? QStringLiteral("Allow screen recording first") : QString());
    continue_->updateGeometry();

    const QColor accent = welcomeAccentColor(f);
    if (accent != accent_) {
        // Every change that comes with a new tint fades over 0.4 s, whatever Reduce Motion says.
        accentFrom_ = mixColor(accentFrom_, accent_, accentTween_.value());
        accent_ = accent;
        accentTween_.start(kAccentSeconds, Tween::Curve::easeInOut);
        frames_.kick();
    }
    update();
}

void WelcomeView::paintEvent(QPaintEvent* e) {
    // The scroll bar is a standard widget: it takes the colours of the appearance in effect.
    const Appearance appearance = Palette::appearanceOf(this);
    if (scrollAppearance_ != appearance) {
        scrollAppearance_ = appearance;
        scroll_->verticalScrollBar()->setPalette(WindowSurface::systemPalette(appearance));
    }
    QPainter p(this);
    if (accentTween_.running()) {
        paintTint(p, mixColor(accentFrom_, accent_, accentTween_.value()));
        return;
    }
    // Settled, the tint is one picture: an animation on the page repaints small parts of it
    // every frame.
    const double dpr = devicePixelRatioF();
    const TintKey key{accent_.rgba(), int(appearance), dpr, size()};
    if (tint_.isNull() || tintKey_ != key) {
        tintKey_ = key;
        tint_ = QPixmap((QSizeF(size()) * dpr).toSize());
        tint_.setDevicePixelRatio(dpr);
        QPainter tp(&tint_);
        paintTint(tp, accent_);
    }
    const QRect dirty = e->rect();
    p.drawPixmap(QRectF(dirty), tint_, QRectF(QRectF(dirty).topLeft() * dpr, QSizeF(dirty.size()) * dpr));
}

void WelcomeView::paintTint(QPainter& p, const QColor& accent) const {
    const QRectF r(rect());
    p.fillRect(r, Palette::windowBackground().in(this));
    QLinearGradient wash(r.topLeft(), r.bottomLeft());
    wash.setColorAt(0, faded(accent, 0.42));
    wash.setColorAt(0.5, faded(accent, 0.12));
    wash.setColorAt(1, faded(accent, 0));
    p.fillRect(r, wash);
    const QPointF centre(r.width() * 0.5, r.height() * 0.18);
    QRadialGradient glow(centre, 300);
    glow.setColorAt(0, faded(accent, 0.30));
    glow.setColorAt(10.0 / 300, faded(accent, 0.30));
    glow.setColorAt(1, faded(accent, 0));
    p.fillRect(r, glow);
}

} // namespace vx
