#include "ui/welcome/WelcomePages.h"

#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "model/KeyCombo.h"
#include "telemetry/UsageDataCard.h"
#include "ui/welcome/CapsuleButton.h"
#include "ui/welcome/HeroParts.h"
#include "ui/welcome/MenuBarHero.h"
#include "ui/welcome/PermissionHero.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vx {

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");

QStringList idsOf(const QList<StageSource>& sources) {
    QStringList ids;
    for (const auto& s : sources)
        ids << s.id;
    return ids;
}

void introPage(WelcomePageContent& c, const WelcomeFacts& facts) {
    c.illustration = WelcomePageContent::Illustration::menuBar;
    c.title = QStringLiteral("Welcome to Velantrix");
    c.body = QStringLiteral(
        "Share one window in your meeting, then choose from the tray icon what it shows. Switch "
        "windows and screens without stopping the share.");
    c.hint = WelcomeHint{QStringLiteral("eye.slash"),
                         QStringLiteral("Nobody in the meeting sees anything you didn't put on stage.")};
    c.videoLink = facts.videoLink;
}

void permissionPage(WelcomePageContent& c, const WelcomeFacts& facts) {
    c.illustration = WelcomePageContent::Illustration::permission;
    c.allowed = facts.accessAllowed;
    if (facts.accessAllowed) {
        c.title = QStringLiteral("Screen recording is allowed");
        c.body = QStringLiteral("That's the only permission Velantrix needs. You're all set for this step.");
        c.hint =
            WelcomeHint{QStringLiteral("lock.shield"),
                        QStringLiteral("Nothing leaves your computer, and nothing is saved unless you press "
                                       "record.")};
    } else {
        c.title = QStringLiteral("Allow screen recording");
        c.body = QStringLiteral(
            "Your desktop asks before any app may show your windows. Velantrix uses it only to "
            "put what you choose on stage.");
        c.hint = WelcomeHint{
            QStringLiteral("arrow.clockwise"),
            QStringLiteral("Switch on Velantrix like in the picture. If your desktop offers to quit "
                           "and reopen it, say yes.")};
        c.requestAccessButton = true;
    }
}

void meetingPage(WelcomePageContent& c, const WelcomeFacts& facts) {
    c.illustration = WelcomePageContent::Illustration::meeting;
    c.title = QStringLiteral("Share the stage once");
    c.body = QStringLiteral("In Zoom, Meet or Teams, share the window called “") + kStageTitle +
             QStringLiteral("”. ") +
             QStringLiteral("In a browser, choose to share a window, not a tab or your entire screen. ") +
             QStringLiteral("Then pick what it shows from the tray icon; the meeting follows.");
    c.hint = WelcomeHint{
        QStringLiteral("macwindow"),
        QStringLiteral("The stage is covered on your own screen, so you aren't looking at a copy of "
                       "it.")};
    c.usageCard = facts.usageCard;
}

void tryPage(WelcomePageContent& c, const WelcomeFacts& facts) {
    const WelcomeTryProgress& progress = facts.progress;
    const QStringList keys = KeyCombo::caps(facts.shortcutText);
    const bool nothingElse = facts.accessAllowed && progress.nothingElseToSwitchTo(idsOf(facts.offer));
    if (progress.tryFinished())
        c.title = QStringLiteral("That's all there is to it");
    else if (nothingElse)
        c.title = QStringLiteral("It's on stage");
    else if (progress.triedFirst)
        c.title = QStringLiteral("Now pick a different one below");
    else
        c.title = QStringLiteral("Try it once");

    if (!facts.accessAllowed)
        c.body =
            QStringLiteral("Once screen recording is allowed, you can try putting a window on stage here. Or "
                           "press Start and try it from the tray icon.");
    else if (progress.tryFinished())
        c.body =
            QStringLiteral("The stage switched and the share stayed the same. In a call, the meeting follows "
                           "every switch and never sees your other windows.");
    else if (nothingElse)
        c.body = QStringLiteral(
            "There's nothing else open to switch to right now. In a call, open another window and "
            "pick it from the tray icon; the share stays the same.");
    else if (!progress.triedFirst)
        c.body = QStringLiteral("Pick one of your windows below to put it on stage.");
    else
        c.body =
            QStringLiteral("Pick a different one. The share stays the same; only what's on stage changes.");

    if (keys.isEmpty()) {
        c.illustration = WelcomePageContent::Illustration::menuBar;
    } else {
        c.illustration = WelcomePageContent::Illustration::keycaps;
        c.keys = keys;
        c.caption = QStringLiteral("Puts the window you're in on stage");
        c.done = nothingElse || progress.tryFinished();
    }
    if (facts.accessAllowed) c.sources = facts.offer;
    if (!keys.isEmpty() && c.sources.isEmpty())
        c.hint = WelcomeHint{QStringLiteral("keyboard"),
                             QStringLiteral("Anywhere on your desktop, press ") + facts.shortcutText +
                                 QStringLiteral(" to put the window you're in on stage.")};
}

// The first page's link to the one-minute video.
class VideoLink : public PlainButton {
public:
    explicit VideoLink(QWidget* parent) : PlainButton(parent) {
        setText(QStringLiteral("Watch the one minute video"));
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        return QSizeF(SymbolIcon::side(12) + 5 + textWidth(text(), 12, QFont::Medium) + 2,
                      lineHeight(12, QFont::Medium) + 2)
            .toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Palette::primaryInk().in(this, hovering() ? 0.9 : 0.7);
        const double y = height() / 2.0;
        const double x = 1 + symbolAt(p, QStringLiteral("play.circle"), 12, 1, y, ink) + 5;
        textAt(p, text(), 12, QFont::Medium, x, y, ink);
        paintFocusRing(p, capsule(QRectF(rect())));
    }
};

// `widget` centred `top` points below what comes before it; hiding the box hides the room too.
QWidget* spaced(QWidget* widget, int top, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, top, 0, 0);
    column->setSpacing(0);
    widget->setParent(box);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

WelcomePageContent welcomePageContent(const WelcomeFacts& facts) {
    WelcomePageContent c;
    switch (clampWelcomePage(facts.page)) {
    case 0:
        introPage(c, facts);
        break;
    case 1:
        permissionPage(c, facts);
        break;
    case 2:
        meetingPage(c, facts);
        break;
    default:
        tryPage(c, facts);
        break;
    }
    return c;
}

QColor welcomeAccentColor(const WelcomeFacts& facts) {
    switch (clampWelcomePage(facts.page)) {
    case 0:
        return Palette::brandOrange();
    case 1:
        return facts.accessAllowed ? Palette::successGreen() : sRGBColor(0.25, 0.52, 0.96);
    case 2:
        return sRGBColor(0.58, 0.38, 0.94);
    default:
        if (facts.progress.tryFinished() ||
            (facts.accessAllowed && facts.progress.nothingElseToSwitchTo(idsOf(facts.offer))))
            return Palette::successGreen();
        return Palette::brandAmber();
    }
}

WelcomePageView::WelcomePageView(Telemetry* telemetry, Actions actions, QWidget* parent)
    : QWidget(parent), telemetry_(telemetry), actions_(std::move(actions)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Slot 0 holds the illustration, whose shadow takes part of the room under it.
    column_->addSpacing(0);
    column_->addSpacing(28 - int(Hero::kShadowRoom.bottom()));

    title_ = new InkText(QString(), 23, QFont::Bold, 1.0, this);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title_->setWrap(InkText::Wrap::wrap);
    title_->setAccessibleRole(QAccessible::Heading);
    column_->addWidget(title_);
    column_->addSpacing(8);
    body_ = new InkText(QString(), 13.5, QFont::Normal, 0.72, this);
    body_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    body_->setWrap(InkText::Wrap::wrap);
    column_->addWidget(body_);

    hint_ = new HintChip(QString(), QString());
    column_->addWidget(spaced(hint_, 16, this));

    video_ = new VideoLink(nullptr);
    connect(video_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openVideo) actions_.openVideo();
    });
    column_->addWidget(spaced(video_, 12, this));

    request_ = new CapsuleButton(QStringLiteral("Allow Screen Recording"), QMarginsF(22, 9, 22, 9));
    connect(request_, &QAbstractButton::clicked, this, [this] {
        if (actions_.requestAccess) actions_.requestAccess();
    });
    column_->addWidget(spaced(request_, 16, this));

    if (telemetry_) {
        usageCard_ = new UsageDataCard(*telemetry_, true);
        column_->addWidget(spaced(usageCard_, 12, this));
    }

    list_ = new QWidget(this);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 14, 0, 0);
    listColumn_->setSpacing(7);
    column_->addWidget(list_, 0, Qt::AlignHCenter);
    column_->addStretch(1);
}

QList<CapsuleButton*> WelcomePageView::sourceButtons() const {
    return list_->findChildren<CapsuleButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void WelcomePageView::show(const WelcomePageContent& content, const std::optional<QString>& onStage) {
    setHero(content);
    title_->setText(content.title);
    body_->setText(content.body);
    hint_->parentWidget()->setVisible(content.hint.has_value());
    if (content.hint) hint_->set(content.hint->symbol, content.hint->text);
    video_->parentWidget()->setVisible(content.videoLink);
    request_->parentWidget()->setVisible(content.requestAccessButton);
    if (usageCard_) usageCard_->parentWidget()->setVisible(content.usageCard);
    setSources(content.sources, onStage);
    shown_ = content;
}

void WelcomePageView::setHero(const WelcomePageContent& content) {
    using Illustration = WelcomePageContent::Illustration;
    const bool same = shown_ && shown_->illustration == content.illustration &&
                      shown_->keys == content.keys && shown_->caption == content.caption && hero_;
    if (same) {
        if (auto* permission = qobject_cast<PermissionHero*>(hero_)) permission->setAllowed(content.allowed);
        if (auto* keycaps = qobject_cast<KeycapsHero*>(hero_)) keycaps->setDone(content.done);
        return;
    }
    Hero* hero = nullptr;
    switch (content.illustration) {
    case Illustration::menuBar:
        hero = new MenuBarHero(this);
        break;
    case Illustration::permission:
        hero = new PermissionHero(content.allowed, this);
        break;
    case Illustration::meeting:
        hero = new MeetingHero(this);
        break;
    case Illustration::keycaps:
        hero = new KeycapsHero(content.keys, content.caption, content.done, this);
        break;
    }
    if (hero_) {
        column_->replaceWidget(hero_, hero);
        delete hero_;
    } else {
        delete column_->takeAt(0);
        column_->insertWidget(0, hero, 0, Qt::AlignHCenter);
    }
    hero_ = hero;
}

void WelcomePageView::setSources(const QList<StageSource>& sources, const std::optional<QString>& onStage) {
    for (auto* button : sourceButtons())
        delete button;
    for (const StageSource& source : sources) {
        const QString name = source.title.isEmpty() ? source.detail : source.title;
        const bool live = onStage && *onStage == source.id;
        auto* button = new CapsuleButton(name, QMarginsF(22, 8, 22, 8), list_);
        button->setImage(source.icon, (source.isDisplay() || (source.isSample() && !source.listsAsWindow()))
                                          ? QStringLiteral("display")
                                          : QStringLiteral("macwindow"));
        button->setMaximumTextWidth(300 - 44 - 16 - 7);
        button->setProminent(live);
        button->setAccessibleName(live ? QStringLiteral("On stage: ") + name : name);
        connect(button, &QAbstractButton::clicked, this, [this, source] {
            if (actions_.showSource) actions_.showSource(source);
        });
        listColumn_->addWidget(button, 0, Qt::AlignHCenter);
    }
    list_->setVisible(!sources.isEmpty());
}

} // namespace vx
