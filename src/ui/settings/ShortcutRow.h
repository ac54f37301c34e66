#pragma once
#include "model/StageAction.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;

namespace vx {

class InkText;
class KeyNames;
class ShortcutStore;

// One action of the shortcuts tab: its title, what its number stands for now, and a key cap that
// records a new combination. While a row records, every global hot key is switched off, so an
// existing shortcut is recorded instead of run. Only one row records at a time.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(StageAction action, ShortcutStore& store, const KeyNames* names,
                std::optional<QString> detail, QWidget* parent = nullptr);
    ~ShortcutRow() override;

    StageAction action() const { return action_; }
    bool recording() const { return recording_; }
    QAbstractButton* keyCap() const { return cap_; }
    const std::optional<QString>& detail() const { return detail_; }
    // What the action's number stands for now: the second line and the key cap's spoken label.
    void setDetail(std::optional<QString> detail);
    void beginKeyRecording();
    void endKeyRecording();
    // A key-down while recording, as a stored key position and modifier bits.
    void handleRecordedKey(int keyCode, int modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showBinding();
    void showDetail();

    StageAction action_;
    ShortcutStore& store_;
    const KeyNames* names_;
    QString title_;
    std::optional<QString> detail_;
    InkText* detailLine_ = nullptr;
    QAbstractButton* cap_ = nullptr;
    bool recording_ = false;
    static inline QPointer<ShortcutRow> recordingRow_;
};

} // namespace vx
