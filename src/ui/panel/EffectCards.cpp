#include "ui/panel/EffectCards.h"

#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/InkText.h"
#include "controls/LabeledSlider.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SettingBinding.h"
#include "controls/SwitchRow.h"
#include "controls/SymbolView.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "stage/KeyWatcher.h"
#include "stage/ink/InkCanvas.h"
#include "ui/panel/CornerPicker.h"
#include "ui/panel/EffectColorRow.h"
#include "ui/panel/EffectTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vx {

namespace {
using S = StageSettings;
constexpr double kLabelWidth = 34;
constexpr double kDot = 7, kStatusGap = 6, kStatusPoints = 11.5;

QFont statusFont() {
    return uiFont(kStatusPoints, QFont::DemiBold);
}

QVBoxLayout* columnIn(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* row(int spacing) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Card bodies hold their items 9 apart, like the card's own title and body.
constexpr int kItems = 9;

QWidget* cameraCard(S& s, QWidget* body) {
    auto* column = columnIn(body, kItems);
    auto* top = row(14);
    top->addWidget(new CornerPicker(VX_BIND(s, cameraCorner, CameraCorner), body), 0, Qt::AlignVCenter);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(makeChoiceBar<S::CameraShape>(VX_BIND(s, cameraShape, CameraShape),
                                                      {{S::CameraShape::circle, QStringLiteral("Circle")},
                                                       {S::CameraShape::rounded, QStringLiteral("Square")},
                                                       {S::CameraShape::wide, QStringLiteral("Wide")},
                                                       {S::CameraShape::tall, QStringLiteral("Tall")}},
                                                      QStringLiteral("Camera shape"), body));
    controls->addWidget(
        makeChoiceBar<S::CameraBackground>(VX_BIND(s, cameraBackground, CameraBackground),
                                           {{S::CameraBackground::off, QStringLiteral("Normal")},
                                            {S::CameraBackground::blur, QStringLiteral("Blur")},
                                            {S::CameraBackground::cutout, QStringLiteral("Cutout")}},
                                           QStringLiteral("Camera background"), body));
    controls->addWidget(new LabeledSlider(QStringLiteral("Size"), QStringLiteral("Camera size"),
                                          VX_BIND(s, cameraSize, CameraSize), 0.14, 0.6, kLabelWidth, body));
    controls->addWidget(new LabeledSlider(QStringLiteral("Zoom"), QStringLiteral("Camera zoom"),
                                          VX_BIND(s, cameraZoom, CameraZoom), 1.0, 2.5, kLabelWidth, body));
    top->addLayout(controls, 1);
    column->addLayout(top);
    column->addWidget(
        new Footnote(QStringLiteral("For any other spot, show the stage and drag the camera. Scroll "
                                    "over it to resize, pinch or hold Alt and scroll to zoom."),
                     body));
    return body;
}

QWidget* captionCard(S& s, QWidget* body) {
    columnIn(body, kItems)
        ->addWidget(new BrandField(QStringLiteral("Words to show at the bottom of the stage"),
                                   VX_BIND(s, stageText, StageText), body));
    return body;
}

QWidget* dimmingCard(S& s, QWidget* body) {
    auto* column = columnIn(body, 8);
    column->addWidget(new LabeledSlider(QStringLiteral("Size"), QStringLiteral("Spotlight size"),
                                        VX_BIND(s, spotlightRadius, SpotlightRadius), 0.06, 0.36, kLabelWidth,
                                        body));
    column->addWidget(new LabeledSlider(QStringLiteral("Dim"),
                                        QStringLiteral("How dark the rest of the stage gets"),
                                        VX_BIND(s, spotlightDim, SpotlightDim), 0.3, 0.9, kLabelWidth, body));
    column->addWidget(new SwitchRow(QStringLiteral("Show the spotlight on my screen too"),
                                    VX_BIND(s, spotlightOnScreen, SpotlightOnScreen), body));
    auto* mine =
        new LabeledSlider(QStringLiteral("Mine"), QStringLiteral("How dark the rest of your own screen gets"),
                          VX_BIND(s, spotlightScreenDim, SpotlightScreenDim), 0.05, 0.9, kLabelWidth, body);
    auto* note = new Footnote(
        QStringLiteral(
            "Set it lighter than the stage so you can still read around the beam. Only you see it."),
        body);
    column->addWidget(mine);
    column->addWidget(note);
    auto onScreen = [&s, mine, note] {
        mine->setVisible(s.spotlightOnScreen());
        note->setVisible(s.spotlightOnScreen());
    };
    settingsWatch(&s, S::Setting::spotlightOnScreen)(body, onScreen);
    onScreen();
    return body;
}

QWidget* highlightCard(S& s, QWidget* body) {
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new ColorRow(QStringLiteral("Highlight colour"), VX_BIND(s, haloColor, HaloColor), body),
                    1);
    line->addWidget(new InkText(QStringLiteral("Shows on each click"), 11, QFont::Normal, 0.55, body), 0,
                    Qt::AlignVCenter);
    return body;
}

QWidget* zoomCard(S& s, QWidget* body) {
    auto* column = columnIn(body, kItems);
    column->addWidget(new LabeledSlider(QStringLiteral("How much"), QStringLiteral("Zoom level"),
                                        VX_BIND(s, zoomLevel, ZoomLevel), 1.5, 4.0, kLabelWidth, body));
    column->addWidget(new Footnote(
        QStringLiteral("The picture follows your pointer. The camera and caption keep their size."), body));
    return body;
}

QWidget* liveCaptionsCard(AppModel& model, const PanelHooks& hooks, QWidget* body) {
    S& s = model.settings();
    auto* column = columnIn(body, kItems);
    auto* status = new CaptionStatus(body);
    column->addWidget(status);
    // The language menu belongs to the settings window; without it the card goes on without one.
    if (hooks.captionLanguageMenu)
        if (QWidget* menu = hooks.captionLanguageMenu(model)) {
            menu->setParent(body);
            column->addWidget(menu);
        }
    column->addWidget(new SwitchRow(QStringLiteral("Caption the others in the meeting too"),
                                    VX_BIND(s, captionOthers, CaptionOthers), body));
    column->addWidget(makeChoiceBar<bool>(
        VX_BIND(s, keepTranscript, KeepTranscript),
        {{false, QStringLiteral("Just show it")}, {true, QStringLiteral("Also offer to save it")}},
        QStringLiteral("What happens to what's said"), body));
    QPointer<AppModel> weak(&model);
    auto* save = new PillButton(
        QStringLiteral("Save what's been said"), QStringLiteral("square.and.arrow.down"),
        QStringLiteral("Save a text file of everything said so far. Captions keep going."),
        [weak] {
            if (weak) weak->saveTranscript();
        },
        body);
    column->addWidget(save, 0, Qt::AlignLeading);
    auto* note = new Footnote(QString(), body);
    column->addWidget(note);

    auto running = [&model, status, save] {
        status->setRunning(model.captionsRunning());
        save->setVisible(model.captionsRunning());
    };
    QObject::connect(&model, &AppModel::changed, body, [running](AppModel::Property property) {
        if (property == AppModel::Property::captionsRunning) running();
    });
    auto footnote = [&s, note] {
        note->setText(liveCaptionsFootnote(s.captionOthers(), s.keepTranscript()));
    };
    settingsWatch(&s, S::Setting::captionOthers)(body, footnote);
    settingsWatch(&s, S::Setting::keepTranscript)(body, footnote);
    running();
    footnote();
    return body;
}

const AdaptiveColor& orangeInk() {
    static const AdaptiveColor orange{Palette::brandOrange(), Palette::brandOrange(), std::nullopt,
                                      std::nullopt};
    return orange;
}

QWidget* keysCard(AppModel& model, QWidget* body) {
    auto* column = columnIn(body, kItems);
    auto* warning = new QWidget(body);
    auto* line = new QHBoxLayout(warning);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11.5, orangeInk(), 1.0, warning));
    line->addWidget(
        new InkText(QStringLiteral("Needs to listen to the keyboard."), 11.5, QFont::Normal, 0.8, warning));
    line->addStretch(1);
    QPointer<AppModel> weak(&model);
    line->addWidget(new PillButton(
        QStringLiteral("Allow"), QStringLiteral("lock.open"), QString(),
        [weak] {
            if (!weak) return;
            KeyWatcher::requestAccess(*weak->platform().permissions);
            weak->updateKeycaps();
        },
        warning));
    column->addWidget(warning);
    column->addWidget(
        new Footnote(QStringLiteral("Shortcuts with Super, Ctrl or Alt show at the bottom of the stage while "
                                    "something is on it. Velantrix's own shortcuts and ordinary typing "
                                    "never show."),
                     body));
    auto allowed = [&model, warning] { warning->setVisible(!model.keysAllowed()); };
    QObject::connect(&model, &AppModel::changed, body, [allowed](AppModel::Property property) {
        if (property == AppModel::Property::keysAllowed) allowed();
    });
    allowed();
    return body;
}

QWidget* drawCard(AppModel& model, QWidget* body) {
    S& s = model.settings();
    auto* column = columnIn(body, kItems);
    auto* tools = row(10);
    tools->addWidget(makeChoiceBar<S::DrawTool>(VX_BIND(s, drawTool, DrawTool),
                                                {{S::DrawTool::pen, QStringLiteral("Pen")},
                                                 {S::DrawTool::arrow, QStringLiteral("Arrow")},
                                                 {S::DrawTool::box, QStringLiteral("Box")}},
                                                QStringLiteral("Drawing tool"), body),
                     1);
    QPointer<AppModel> weak(&model);
    tools->addWidget(new PillButton(
        QStringLiteral("Erase"), QStringLiteral("eraser"), QStringLiteral("Wipe every drawing off the stage"),
        [weak] {
            // Without a stage window there is nothing drawn to wipe.
            if (weak && weak->stage() && weak->stageView()) weak->stageInk().clear();
        },
        body));
    column->addLayout(tools);
    auto* colours = row(10);
    colours->addWidget(new ColorRow(QStringLiteral("Drawing colour"), VX_BIND(s, drawColor, DrawColor), body),
                       1);
    column->addLayout(colours);
    auto* stay = new QVBoxLayout;
    stay->setSpacing(6);
    stay->addWidget(controlLabel(QStringLiteral("Drawings stay for"), 11.5, 0.65, body));
    stay->addWidget(makeChoiceBar<double>(VX_BIND(s, drawFadeSeconds, DrawFadeSeconds),
                                          {{3.0, QStringLiteral("3 s")},
                                           {5.0, QStringLiteral("5 s")},
                                           {10.0, QStringLiteral("10 s")},
                                           {30.0, QStringLiteral("30 s")},
                                           {0.0, QStringLiteral("Until erased")}},
                                          QStringLiteral("How long drawings stay"), body));
    column->addLayout(stay);
    column->addWidget(new SwitchRow(QStringLiteral("Turn rough shapes into neat ones"),
                                    VX_BIND(s, drawTidy, DrawTidy), body));
    column->addWidget(new SwitchRow(QStringLiteral("Show drawings on my screen too"),
                                    VX_BIND(s, drawOnScreen, DrawOnScreen), body));
    column->addWidget(new Footnote(
        QStringLiteral(
            "Hold Control and move the pointer over what's on stage. No clicking needed. Neat shapes "
            "snap a rough circle, oval, rectangle, square, triangle, line or arrow into shape when you "
            "let go, and a V drawn at the end of a line makes it an arrow. On your screen, drawings sit "
            "over the window or screen on stage and stay out of its picture."),
        body));
    return body;
}

} // namespace

QWidget* makeEffectCardContent(EffectOptions::Card card, PanelContext& context, QWidget* parent) {
    using C = EffectOptions::Card;
    AppModel& model = context.model;
    S& s = model.settings();
    auto* body = new QWidget(parent);
    switch (card) {
    case C::camera:
        return cameraCard(s, body);
    case C::caption:
        return captionCard(s, body);
    case C::dimming:
        return dimmingCard(s, body);
    case C::highlight:
        return highlightCard(s, body);
    case C::zoom:
        return zoomCard(s, body);
    case C::liveCaptions:
        return liveCaptionsCard(model, context.hooks, body);
    case C::keys:
        return keysCard(model, body);
    case C::draw:
        return drawCard(model, body);
    }
    return body;
}

CaptionStatus::CaptionStatus(QWidget* parent) : QWidget(parent) {
    AccessibleControl::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void CaptionStatus::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    setAccessibleName(text());
    update();
}

QString CaptionStatus::text() const {
    return running_ ? QStringLiteral("Listening") : QStringLiteral("Starting…");
}

QSize CaptionStatus::sizeHint() const {
    const QFontMetricsF fm(statusFont());
    return {int(std::ceil(kDot + kStatusGap + fm.horizontalAdvance(text()))), int(std::ceil(fm.height()))};
}

void CaptionStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(running_ ? QColor(recordRed()) : Palette::primaryInk().in(this, 0.3));
    p.drawEllipse(QRectF(0, mid - kDot / 2, kDot, kDot));
    p.setFont(statusFont());
    p.setPen(Palette::primaryInk().in(this, 0.8));
    p.drawText(QRectF(kDot + kStatusGap, 0, width() - kDot - kStatusGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vx
