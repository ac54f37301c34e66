#include "ui/settings/ShortcutRow.h"

#include "controls/InkText.h"
#include "controls/Palette.h"
#include "controls/PlainButton.h"
#include "controls/Typography.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "model/StageSettingsEnums.h"
#include "platform/KeyPositions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vx {

namespace {
constexpr int kDelete = 51;
constexpr int kEscape = 53;
constexpr int kFunctionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
// The key cap: the combination or "Press keys" on a rounded plate, the brand's gradient while it
// records.
class RecorderCap : public PlainButton {
public:
    explicit RecorderCap(QWidget* parent) : PlainButton(parent) { setFont(uiFont(11.5, QFont::DemiBold)); }
    bool recording = false;
    // The glyphs are spoken by name.
    QString accessibleValue() const override {
        if (recording) return QStringLiteral("Waiting for keys");
        return text() == QLatin1String("None") ? text() : KeyCombo::spokenText(text());
    }
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {std::max(72, m.horizontalAdvance(text())) + 16, m.height() + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 6, 6);
        if (recording)
            p.fillPath(plate, Palette::brandGradient(rect(), layoutDirection()));
        else
            p.fillPath(plate, Palette::primaryInk().in(this, 0.10));
        const bool none = text() == QLatin1String("None");
        p.setPen(recording ? Palette::onBrand() : Palette::primaryInk().in(this, none ? 0.45 : 0.9));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

ShortcutRow::ShortcutRow(StageAction action, ShortcutStore& store, const KeyNames* names,
                         std::optional<QString> detail, QWidget* parent)
    : QWidget(parent), action_(action), store_(store), names_(names), title_(title(action)),
      detail_(std::move(detail)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(8);
    // The key cap speaks for the whole row, so the texts are hidden from assistive technology.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLine = new InkText(title_, 12, QFont::Normal, 0.85, this);
    titleLine->setAccessibilityHidden(true);
    texts->addWidget(titleLine);
    detailLine_ = new InkText(QString(), 10.5, QFont::Normal, 0.55, this);
    detailLine_->setWrap(InkText::Wrap::elide);
    detailLine_->setAccessibilityHidden(true);
    texts->addWidget(detailLine_);
    row->addLayout(texts, 1);
    row->addSpacing(6);
    cap_ = new RecorderCap(this);
    cap_->setToolTip(QStringLiteral("Click, then press the new keys"));
    cap_->setAccessibleDescription(QStringLiteral("Press to record a new shortcut"));
    row->addWidget(cap_);
    connect(cap_, &QAbstractButton::clicked, this,
            [this] { recording_ ? endKeyRecording() : beginKeyRecording(); });
    connect(&store_, &ShortcutStore::bindingsChanged, this, [this] { showBinding(); });
    showBinding();
    showDetail();
}

void ShortcutRow::setDetail(std::optional<QString> detail) {
    if (detail == detail_) return;
    detail_ = std::move(detail);
    showDetail();
}

void ShortcutRow::showDetail() {
    detailLine_->setText(detail_.value_or(QString()));
    detailLine_->setVisible(detail_.has_value());
    cap_->setAccessibleName(QStringLiteral("Shortcut for ") + title_ +
                            (detail_ ? QStringLiteral(", ") + *detail_ : QString()));
}

ShortcutRow::~ShortcutRow() {
    endKeyRecording();
}

void ShortcutRow::showBinding() {
    static_cast<RecorderCap*>(cap_)->recording = recording_;
    cap_->updateGeometry();
    cap_->update();
    if (recording_) {
        cap_->setText(QStringLiteral("Press keys"));
        return;
    }
    const auto it = store_.bindings().constFind(rawValue(action_));
    const QString text = it == store_.bindings().constEnd() ? QString() : it->displayText(names_);
    cap_->setText(text.isEmpty() ? QStringLiteral("None") : text);
}

void ShortcutRow::beginKeyRecording() {
    if (recording_) return;
    // Another row's recording ends first, so the hot keys come back only when nobody records.
    if (recordingRow_) recordingRow_->endKeyRecording();
    recordingRow_ = this;
    recording_ = true;
    store_.setSuspended(true);
    qApp->installEventFilter(this);
    showBinding();
}

void ShortcutRow::endKeyRecording() {
    if (!recording_) return;
    qApp->removeEventFilter(this);
    recording_ = false;
    if (recordingRow_ == this) recordingRow_ = nullptr;
    store_.setSuspended(false);
    showBinding();
}

void ShortcutRow::handleRecordedKey(int keyCode, int modifiers) {
    if (keyCode == kDelete && modifiers == 0) {
        auto bindings = store_.bindings();
        bindings.remove(rawValue(action_));
        store_.setBindings(std::move(bindings));
        store_.save();
        endKeyRecording();
        return;
    }
    if (keyCode == kEscape) {
        endKeyRecording();
        return;
    }
    const bool strong = (modifiers & ~ModifierBit::shift) != 0;
    const bool function =
        std::find(std::begin(kFunctionKeys), std::end(kFunctionKeys), keyCode) != std::end(kFunctionKeys);
    if (!strong && !function) return;
    store_.setCombo(KeyCombo{keyCode, modifiers}, action_);
    endKeyRecording();
}

bool ShortcutRow::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    // Every key-down while recording is used up: it reaches no window, menu or control.
    auto* key = static_cast<QKeyEvent*>(event);
    // Here a modifier pressed alone comes as a key-down of its own: it only starts a combination.
    static const int modifierKeys[] = {Qt::Key_Control, Qt::Key_Alt,     Qt::Key_AltGr,   Qt::Key_Shift,
                                       Qt::Key_Meta,    Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_CapsLock};
    const bool modifierAlone =
        std::find(std::begin(modifierKeys), std::end(modifierKeys), key->key()) != std::end(modifierKeys);
    if (event->type() == QEvent::KeyPress && !modifierAlone) {
        const auto position = KeyPositions::keyCodeForXKeycode(int(key->nativeScanCode()));
        if (position) handleRecordedKey(*position, KeyCombo::carbonModifiers(key->modifiers()));
    }
    event->accept();
    return true;
}

void ShortcutRow::hideEvent(QHideEvent* event) {
    endKeyRecording();
    QWidget::hideEvent(event);
}

} // namespace vx
