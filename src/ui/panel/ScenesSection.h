#pragma once
#include "controls/PlainButton.h"
#include "scenes/StageScene.h"

#include <QWidget>

class QMenu;

namespace vx {

class CollapsibleSection;
class Keycap;
class SceneRow;
struct PanelContext;

// A row's main area: number, name, summary, the notes mark and the shortcut. A click switches
// the stage to the scene.
class SceneSwitchButton : public PlainButton {
    Q_OBJECT
public:
    explicit SceneSwitchButton(SceneRow* row);
    QSize sizeHint() const override;
    Keycap* keycap() const { return keycap_; }
    // Where the notes mark is drawn; empty when the scene has no notes.
    QRectF notesRect() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    SceneRow* row_;
    Keycap* keycap_;
};

// The transition badge that opens the row's menu.
class SceneMenuButton : public PlainButton {
    Q_OBJECT
public:
    explicit SceneMenuButton(SceneRow* row);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SceneRow* row_;
};

// One saved scene: a click switches to it; its badge opens the menu of transition, notes,
// update, move and delete.
class SceneRow : public QWidget {
    Q_OBJECT
public:
    SceneRow(PanelContext& context, QWidget* parent = nullptr);

    // `index`: the scene's position in the list; `number`: the shortcut's number it answers to;
    // `keys`: the display text of that shortcut, empty when unbound.
    void setScene(const StageScene& scene, int index, int number, int count, const QString& keys);

    const StageScene& scene() const { return scene_; }
    int index() const { return index_; }
    int number() const { return number_; }
    int count() const { return count_; }
    QString keys() const { return keys_; }
    bool hovering() const { return hovering_; }
    bool hasNotes() const { return scene_.notes && !scene_.notes->isEmpty(); }
    StageSettings::Transition transition() const { return scene_.switchTransition(); }
    PanelContext& context() const { return context_; }
    SceneSwitchButton* switchButton() const { return switch_; }
    SceneMenuButton* menuButton() const { return menu_; }

    // The row's menu, filled afresh; the caller owns it.
    QMenu* buildMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    PanelContext& context_;
    StageScene scene_;
    int index_ = 0;
    int number_ = 1;
    int count_ = 0;
    QString keys_;
    bool hovering_ = false;
    SceneSwitchButton* switch_;
    SceneMenuButton* menu_;
};

// The saved scenes, one row each in list order, in a section that folds away. Absent while no
// scene is saved.
class ScenesSection : public QWidget {
    Q_OBJECT
public:
    explicit ScenesSection(PanelContext& context, QWidget* parent = nullptr);
    void refresh();

    CollapsibleSection* section() const { return section_; }
    QList<SceneRow*> rows() const { return rows_; }

private:
    PanelContext& context_;
    QWidget* list_;
    CollapsibleSection* section_;
    QList<SceneRow*> rows_;
};

} // namespace vx
