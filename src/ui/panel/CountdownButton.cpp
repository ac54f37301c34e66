#include "ui/panel/CountdownButton.h"

#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/InkText.h"
#include "controls/MenuText.h"
#include "controls/PillButton.h"
#include "scenes/SceneStore.h"
#include "scenes/StoredFields.h"
#include "controls/SettingBinding.h"
#include "controls/SwitchRow.h"
#include "ui/panel/CountdownTime.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStylePainter>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vx {

namespace {
// The label before a field; the field carries the same text as its accessible name.
InkText* rowLabel(const QString& text, QWidget* parent) {
    return controlLabel(text, 12, 0.85, parent);
}

// A choice too long for the closed box ends in an ellipsis instead of being clipped mid-letter.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        // The style draws the label a pixel in from each side of the field.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        p.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};
} // namespace

MinutesStepper::MinutesStepper(QWidget* parent) : QSpinBox(parent) {
    setRange(1, 120);
    setSingleStep(1);
    setAccessibleName(QStringLiteral("Minutes"));
}

QString MinutesStepper::textFromValue(int value) const {
    return QStringLiteral("%1 minute%2").arg(value).arg(value == 1 ? QString() : QStringLiteral("s"));
}

int MinutesStepper::valueFromText(const QString& text) const {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    return number.match(text).captured().toInt();
}

CountdownButton::CountdownButton(AppModel& model, QWidget* parent)
    : TransportButton(
          QStringLiteral("Countdown"), QStringLiteral("timer"),
          QStringLiteral("Count down to your start on the idle screen, and go live by itself at zero"),
          nullptr, parent),
      model_(model), clock_(model.clock()->wallNow().addSecs(900).time()) {
    connect(this, &QAbstractButton::clicked, this, &CountdownButton::openPopover);
    refresh();
}

CountdownButton::~CountdownButton() {
    if (ticker_) model_.clock()->cancel(ticker_);
}

QString CountdownButton::countdownText() const {
    return vx::countdownText(model_.countdownEnd(), model_.clock()->wallNow());
}

void CountdownButton::refresh() {
    const auto& end = model_.countdownEnd();
    const QDateTime now = model_.clock()->wallNow();
    setTitle(countdownText());
    setActive(end && *end > now);
    if (end && !ticker_) {
        ticker_ = model_.clock()->schedule(1.0, [this] { tick(); });
    } else if (!end && ticker_) {
        model_.clock()->cancel(ticker_);
        ticker_ = 0;
    }
    if (open()) buildPopover();
}

void CountdownButton::tick() {
    ticker_ = 0;
    refresh();
}

void CountdownButton::setByClock(bool value) {
    if (value == byClock_) return;
    byClock_ = value;
    if (shown_ == Shown::setup) {
        shown_ = Shown::none;
        buildPopover();
    }
}

void CountdownButton::openPopover() {
    if (!popover_) popover_ = new TransportPopover(model_, this, nullptr);
    shown_ = Shown::none;
    buildPopover();
    popover_->showUnderAnchor();
}

void CountdownButton::buildPopover() {
    const auto& end = model_.countdownEnd();
    const Shown want = !end                                         ? Shown::setup
                       : *end <= model_.clock()->wallNow() ? Shown::finished
                                                                    : Shown::running;
    if (want == shown_) {
        // Ticks only the heading, so the pill under the pointer stays.
        if (want == Shown::running && heading_)
            heading_->setText(QStringLiteral("Counting down: ") + countdownText());
        return;
    }
    shown_ = want;
    popover_->clear();
    heading_ = nullptr;
    atZero_ = nullptr;
    if (want == Shown::setup)
        buildSetup();
    else
        buildRunning();
    popover_->adjustSize();
}

void CountdownButton::buildSetup() {
    QWidget* p = popover_;
    QVBoxLayout* column = popover_->column();
    StageSettings* settings = &model_.settings();
    column->addWidget(popoverHeading(QStringLiteral("Count down to your start"), p));
    Binding<bool> byClock{[this] { return byClock_; }, [this](const bool& v) { setByClock(v); }, {}};
    column->addWidget(makeChoiceBar<bool>(
        byClock, {{false, QStringLiteral("For a while")}, {true, QStringLiteral("Until a time")}},
        QStringLiteral("Count"), p));
    if (byClock_) {
        auto* row = new QHBoxLayout;
        auto* label = rowLabel(QStringLiteral("Starts at"), p);
        auto* time = new QTimeEdit(clock_, p);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setAccessibleName(QStringLiteral("Starts at"));
        connect(time, &QTimeEdit::timeChanged, this, [this](QTime t) { clock_ = t; });
        row->addWidget(label);
        row->addWidget(time, 1);
        column->addLayout(row);
    } else {
        auto* minutes = new MinutesStepper(p);
        minutes->setValue(int(std::clamp<qint64>(settings->countdownMinutes(), 1, 120)));
        connect(minutes, &QSpinBox::valueChanged, settings,
                [settings](int v) { settings->setCountdownMinutes(v); });
        column->addWidget(minutes);
    }
    column->addWidget(new BrandField(QStringLiteral("Heading, such as “Starting soon”"),
                                     settingBinding<QString>(settings, StageSettings::Setting::countdownTitle,
                                                             &StageSettings::countdownTitle,
                                                             &StageSettings::setCountdownTitle),
                                     p));
    atZero_ = new ElidingComboBox(p);
    atZero_->setAccessibleName(QStringLiteral("At zero"));
    fillAtZero();
    connect(atZero_, &QComboBox::activated, settings, [settings, atZero = atZero_](int index) {
        settings->setCountdownSceneID(atZero->itemData(index).toString());
    });
    connect(settings, &StageSettings::changed, atZero_, [this](StageSettings::Setting changed) {
        if (changed == StageSettings::Setting::countdownSceneID) fillAtZero();
    });
    auto* zeroRow = new QHBoxLayout;
    auto* zeroLabel = rowLabel(QStringLiteral("At zero"), p);
    zeroRow->addWidget(zeroLabel);
    zeroRow->addWidget(atZero_, 1);
    column->addLayout(zeroRow);
    column->addWidget(new SwitchRow(QStringLiteral("Play hold music"),
                                    settingBinding(settings, StageSettings::Setting::musicWithCountdown,
                                                   &StageSettings::musicWithCountdown,
                                                   &StageSettings::setMusicWithCountdown),
                                    p));
    column->addWidget(new PillButton(
                          QStringLiteral("Start the countdown"), QStringLiteral("play.fill"), QString(),
                          [this] { startCountdown(); }, p),
                      0, Qt::AlignLeft);
    column->addWidget(
        new Footnote(QStringLiteral("Takes everything off stage and counts down on the idle screen. "
                                    "Putting something on stage yourself ends it."),
                     p));
}

void CountdownButton::fillAtZero() {
    if (!atZero_) return;
    const QSignalBlocker quiet(atZero_);
    atZero_->clear();
    // Scene names come from the presenter: plain text items, never markup.
    atZero_->addItem(QStringLiteral("Show “Starting now”"), QString());
    const QString chosen = model_.settings().countdownSceneID();
    // Ids are stored in upper case; one stored in lower case by an older version still matches.
    const std::optional<QUuid> chosenID = uuidFromText(chosen);
    int current = chosen.isEmpty() ? 0 : -1; // a scene deleted since it was chosen matches nothing
    for (const StageScene& scene : model_.scenes().scenes()) {
        if (chosenID == scene.id) current = atZero_->count();
        atZero_->addItem(cutMenuTitle(QStringLiteral("Put “") + scene.name + QStringLiteral("” on stage")),
                         uuidText(scene.id));
    }
    atZero_->setCurrentIndex(current);
}

void CountdownButton::buildRunning() {
    QWidget* p = popover_;
    QVBoxLayout* column = popover_->column();
    const bool finished = shown_ == Shown::finished;
    heading_ = popoverHeading(finished ? QStringLiteral("The countdown has finished")
                                       : QStringLiteral("Counting down: ") + countdownText(),
                              p);
    column->addWidget(heading_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new PillButton(
        QStringLiteral("One more minute"), QStringLiteral("plus"), QString(),
        [this] { model_.addCountdownMinute(); }, p));
    row->addWidget(new PillButton(
        finished ? QStringLiteral("Clear") : QStringLiteral("Stop"),
        finished ? QStringLiteral("xmark") : QStringLiteral("stop.fill"), QString(),
        [this] {
            model_.stopCountdown();
            popover_->hide();
        },
        p));
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(new Footnote(finished
                                       ? QStringLiteral("The idle screen says “Starting now” until you clear "
                                                        "it or put something on stage.")
                                       : QStringLiteral("Putting something on stage ends the countdown."),
                                   p));
}

void CountdownButton::startCountdown() {
    const QDateTime now = model_.clock()->wallNow();
    const QDateTime end = byClock_ ? countdownEndAt(clock_.hour(), clock_.minute(), now)
                                   : now.addSecs(model_.settings().countdownMinutes() * 60);
    if (popover_) popover_->hide();
    model_.startCountdown(end, true);
}

} // namespace vx
