#pragma once
#include "controls/AccessibleControl.h"
#include "controls/SymbolView.h"
#include "model/StageAction.h"

#include <QWidget>

class QPushButton;

namespace vx {

struct AdaptiveColor;
class InkText;
class Keycap;
struct PanelContext;

// A symbol before a paragraph that wraps onto as many lines as it needs.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    InkText* text_;
};

// One footer hint: the key cap of an action's shortcut and what it does; nothing while the
// action has no shortcut. Spoken as one element.
class ShortcutHint : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    ShortcutHint(PanelContext& context, StageAction action, const QString& label, QWidget* parent = nullptr);
    void refresh();
    QString keyText() const { return keyText_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

private:
    PanelContext& context_;
    StageAction action_;
    QString label_;
    QString keyText_;
    Keycap* keycap_;
};

// The strip below the panel's content: the status line with its fix, the paused privacy guard,
// shortcuts that could not be registered, and the hints for two shortcuts.
class PanelFooter : public QWidget {
    Q_OBJECT
public:
    explicit PanelFooter(PanelContext& context, QWidget* parent = nullptr);
    void refresh();

    SymbolLabel* errorRow() const { return error_; }
    QPushButton* fixButton() const { return fix_; }
    QWidget* guardRow() const { return guard_; }
    QPushButton* resumeButton() const { return resume_; }
    QWidget* hotkeyRow() const { return hotkeys_; }
    ShortcutHint* shareHint() const { return share_; }
    ShortcutHint* stopHint() const { return stop_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openFix();
    PanelContext& context_;
    SymbolLabel* error_;
    QPushButton* fix_;
    QWidget* fixRow_;
    QWidget* guard_;
    QPushButton* resume_;
    SymbolLabel* hotkeys_;
    ShortcutHint* share_;
    ShortcutHint* stop_;
};

} // namespace vx
