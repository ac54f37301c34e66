#include "telemetry/UsageDataCard.h"

#include "controls/Footnote.h"
#include "controls/OptionCard.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "controls/Typography.h"
#include "telemetry/Telemetry.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vx {

namespace {

const QString kConsent = QStringLiteral(
    "Velantrix checks in once a day so we know how many people use it: the app and system version, and your "
    "country. With this on, it also says how often each feature was used and sends crash reports. Never "
    "what's "
    "on your screen, your name or your files.");
const QString kBeta = QStringLiteral("On from the start in beta builds, since the beta is there to find what "
                                     "breaks. Turn it off any time; the regular version asks first.");
const QString kPurpose = QStringLiteral("It helps decide what to fix and build next. Each install is counted "
                                        "with a random number that changes every "
                                        "month, crash reports come from Velantrix itself, and the country "
                                        "comes from your internet address, which is "
                                        "then thrown away. Nothing points back to you.");

// The record on a faint plate, in a fixed-width face, selectable so it can be copied.
class EventBlock : public QWidget {
public:
    explicit EventBlock(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(8, 8, 8, 8);
        label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        QFont mono = uiFont(10.5);
        mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        label->setFont(mono);
        box->addWidget(label);
    }
    QLabel* label;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintCard(p, QRectF(rect()), 6, Palette::primaryInk().in(this, 0.06), Qt::transparent);
        // The label is a standard widget: hand it the ink of the appearance in effect.
        const QColor ink = Palette::primaryInk().in(this, 0.75);
        if (label->palette().color(QPalette::WindowText) == ink) return;
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, ink);
        label->setPalette(colours);
    }
};

} // namespace

UsageDataCard::UsageDataCard(Telemetry& telemetry, bool compact, QWidget* parent)
    : QWidget(parent), telemetry_(telemetry), compact_(compact) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (compact_) {
        setMaximumWidth(kCompactMaxWidth);
        box->setContentsMargins(12, 12, 12, 12);
        box->addWidget(buildContent(this));
    } else {
        box->addWidget(new OptionCard(QStringLiteral("Help improve Velantrix"), buildContent(nullptr), this));
    }
    connect(&telemetry_, &Telemetry::enabledChanged, this, [this] { refresh(); });
    connect(&telemetry_, &Telemetry::onByDefaultChanged, this, [this] { refresh(); });
    refresh();
}

QWidget* UsageDataCard::buildContent(QWidget* parent) {
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    Telemetry* reporter = &telemetry_;
    switch_ = new SwitchRow(QStringLiteral("Share feature use and crash reports"),
                            Binding<bool>{[reporter] { return reporter->enabled(); },
                                          [reporter](const bool& on) { reporter->setEnabled(on); },
                                          [reporter](QObject* context, std::function<void()> changed) {
                                              QObject::connect(reporter, &Telemetry::enabledChanged, context,
                                                               std::move(changed));
                                          }},
                            content);
    column->addWidget(switch_);
    column->addWidget(new Footnote(kConsent, content));
    beta_ = new Footnote(kBeta, content);
    column->addWidget(beta_);
    if (compact_) return content;

    column->addWidget(new Footnote(kPurpose, content));
    button_ = new PillButton(
        QString(), QString(), QString(), [this] { setShowsEvent(!showEvent_); }, content);
    column->addWidget(button_, 0, Qt::AlignLeft);
    auto* block = new EventBlock(content);
    event_ = block->label;
    eventBlock_ = new QWidget(content);
    auto* shown = new QVBoxLayout(eventBlock_);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(6);
    shown->addWidget(block);
    shown->addWidget(new Footnote(QStringLiteral("The country is added on arrival."), eventBlock_));
    column->addWidget(eventBlock_);
    return content;
}

void UsageDataCard::setShowsEvent(bool shown) {
    if (compact_ || shown == showEvent_) return;
    showEvent_ = shown;
    refresh();
}

QString UsageDataCard::sentEventText() const {
    return QString::fromUtf8(telemetry_.makeEvent().displayText());
}

void UsageDataCard::refresh() {
    beta_->setVisible(telemetry_.onByDefault());
    if (compact_) return;
    button_->setTitle(showEvent_ ? QStringLiteral("Hide What's Sent") : QStringLiteral("See What's Sent"));
    button_->setSymbol(showEvent_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    // Read afresh, so it shows what a check-in would carry now.
    if (showEvent_) event_->setText(sentEventText());
    eventBlock_->setVisible(showEvent_);
}

void UsageDataCard::paintEvent(QPaintEvent*) {
    if (!compact_) return;
    QPainter p(this);
    paintCard(p, QRectF(rect()), 10, Palette::cardFill().in(this), Palette::hairline().in(this));
}

} // namespace vx
