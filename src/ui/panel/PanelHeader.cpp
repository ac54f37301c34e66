#include "ui/panel/PanelHeader.h"

#include "controls/InkText.h"
#include "controls/Painting.h"
#include "ui/panel/PanelHooks.h"
#include "ui/panel/ProfileMenu.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "base/Defaults.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace vx {

namespace {
constexpr double kIconPoints = 12, kIconPad = 6;
const QString kKeepRunningKey = QStringLiteral("keepRunningOnQuit");
} // namespace

QString menuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

LogoMark::LogoMark(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LogoMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLogo(p, QRectF(rect()).adjusted(1, 1, -1, -1));
}

HeaderIcon::HeaderIcon(const QString& symbol, const QString& label, const QString& help, QWidget* parent)
    : PlainButton(parent), symbol_(symbol) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    setToolTip(help);
    setAccessibleDescription(help);
}

QSize HeaderIcon::sizeHint() const {
    const int side = int(std::ceil(SymbolIcon::side(kIconPoints) + 2 * kIconPad));
    return {side, side};
}

void HeaderIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush((hovering() && isEnabled() ? Palette::hoverFill() : Palette::cardFill()).in(this));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::hairline().in(this), 1));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const double side = SymbolIcon::side(kIconPoints);
    SymbolIcon::paint(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), symbol_,
                      Palette::primaryInk().in(this, 0.85));
    QPainterPath ring;
    ring.addEllipse(r.adjusted(1, 1, -1, -1));
    paintFocusRing(p, ring);
}

StageToggle::StageToggle(StageSettings& settings, QWidget* parent)
    : PillButton(QString(), QString(), QString(), nullptr, parent), settings_(settings) {
    connect(this, &QAbstractButton::clicked, this,
            [this] { settings_.setStageHidden(!settings_.stageHidden()); });
    connect(&settings_, &StageSettings::changed, this, [this](StageSettings::Setting setting) {
        if (setting == StageSettings::Setting::stageHidden) refresh();
    });
    refresh();
}

void StageToggle::refresh() {
    const bool hidden = settings_.stageHidden();
    setTitle(hidden ? QStringLiteral("Show my view") : QStringLiteral("Cover my view"));
    setSymbol(hidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"));
    const QString help =
        hidden ? QStringLiteral("Show the picture in the stage window on your own screen.")
               : QStringLiteral("Cover the stage window on your own screen. Your audience still "
                                "sees the picture.");
    setToolTip(help);
    setAccessibleDescription(help);
}

PanelHeader::PanelHeader(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, context_.inWindow ? 34 : 14, 16, 12);
    row->setSpacing(8);

    auto* logo = new LogoMark(this);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    auto* name = new InkText(QStringLiteral("Velantrix"), 17, QFont::Bold, 1.0, this);
    name->setAccessibleRole(QAccessible::Heading);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);

    toggle_ = new StageToggle(context_.model.settings(), this);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);

    settings_ = new HeaderIcon(QStringLiteral("gearshape"), QStringLiteral("Settings"),
                               QStringLiteral("Settings: camera, idle screen, shortcuts"), this);
    // The settings window is part of the shell; without it the button says it is unavailable.
    settings_->setEnabled(bool(context_.hooks.openSettings));
    connect(settings_, &QAbstractButton::clicked, this, [this] { context_.openSettingsFromPanel(); });
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    if (!context_.model.isSample()) {
        more_ = new HeaderIcon(QStringLiteral("ellipsis"), QStringLiteral("More"),
                               QStringLiteral("Look again for windows, open as a window"), this);
        connect(more_, &QAbstractButton::clicked, this, [this] {
            QMenu* menu = buildMoreMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
        });
        row->addWidget(more_, 0, Qt::AlignVCenter);
    }

    quit_ = new HeaderIcon(QStringLiteral("power"), QStringLiteral("Quit Velantrix"),
                           QStringLiteral("Quit Velantrix"), this);
    connect(quit_, &QAbstractButton::clicked, this, &PanelHeader::quit);
    row->addWidget(quit_, 0, Qt::AlignVCenter);
}

QMenu* PanelHeader::buildMoreMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(QStringLiteral("More"));
    AppModel* model = &context_.model;
    menu->addAction(menuText(QStringLiteral("Look Again for Windows")), menu,
                    [model] { spawn(model->reloadSources(), "source reload"); });
    addProfileSubmenu(*menu, context_.model, profileManager(context_));
    if (!context_.inWindow) {
        QAction* open = menu->addAction(menuText(QStringLiteral("Open Controls as a Window")));
        if (context_.hooks.openControls)
            connect(open, &QAction::triggered, menu, context_.hooks.openControls);
        else
            open->setEnabled(false);
    }
    menu->addSeparator();
    // An item whose hook is missing shows disabled.
    auto hooked = [menu](const QString& title, const std::function<void()>& hook) {
        QAction* item = menu->addAction(menuText(title));
        if (hook)
            connect(item, &QAction::triggered, menu, hook);
        else
            item->setEnabled(false);
    };
    hooked(QStringLiteral("Show the Welcome Guide"), context_.hooks.showWelcome);
    hooked(QStringLiteral("Check for Updates…"), context_.hooks.checkForUpdates);
    QAction* keep = menu->addAction(menuText(QStringLiteral("Keep Running After Ctrl+Q")));
    keep->setCheckable(true);
    keep->setChecked(context_.defaults->boolFor(kKeepRunningKey));
    std::shared_ptr<Defaults> defaults = context_.defaults;
    connect(keep, &QAction::toggled, menu, [defaults](bool on) { defaults->set(kKeepRunningKey, on); });
    return menu;
}

void PanelHeader::quit() {
    // Quitting from the panel always quits, even when the program would keep running otherwise.
    if (context_.hooks.quit)
        context_.hooks.quit();
    else
        QCoreApplication::quit();
}

} // namespace vx
