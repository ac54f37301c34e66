#pragma once
#include "controls/PlainButton.h"
#include "core/AppModel.h"
#include "model/StageSource.h"

#include <QWidget>
#include <optional>

namespace vx {

class CollapsibleSection;
class Fold;
class FoldHeader;
class InkText;
struct PanelContext;

// The follow row's second line.
QString followStatusText(const AppModel& model);
// The Sources section's summary: "Following your focus", or how many sources there are to choose from.
QString sourcesSummary(const AppModel& model);

// The card that turns follow focus on and off.
class FollowRow : public PlainButton {
    Q_OBJECT
public:
    FollowRow(PanelContext& context, QWidget* parent = nullptr);
    void refresh();
    QString statusText() const { return status_; }
    QString badge() const;

    QSize sizeHint() const override;
    QString accessibleValue() const override;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PanelContext& context_;
    QString status_;
    bool following_ = false;
};

class SourceRow;

// The main part of a source row: icon, title and detail; a click puts the source on stage.
class SourceButton : public PlainButton {
    Q_OBJECT
public:
    explicit SourceButton(SourceRow* row);
    QSize sizeHint() const override;
    QString accessibleValue() const override;
    void addAccessibleState(QAccessible::State& state) const override;

Q_SIGNALS:
    void focusChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    SourceRow* row_;
};

// The capsule that pins a source to a number shortcut, or unpins it.
class PinButton : public PlainButton {
    Q_OBJECT
public:
    explicit PinButton(SourceRow* row);
    QSize sizeHint() const override;
    // Fully drawn while pinned, while the row is hovered and while the row has keyboard focus.
    bool shown() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    SourceRow* row_;
};

// One display or window that can go on stage.
class SourceRow : public QWidget {
    Q_OBJECT
public:
    SourceRow(PanelContext& context, StageSource source, QWidget* parent = nullptr);

    const StageSource& source() const { return source_; }
    void setSource(StageSource source);
    void refresh();

    bool isOnStage() const { return onStage_; }
    std::optional<int> slot() const { return slot_; }
    bool hovering() const { return hovering_; }
    // "ON STAGE" while the source is on stage, else empty.
    QString badge() const;
    SourceButton* mainButton() const { return main_; }
    PinButton* pinButton() const { return pin_; }
    PanelContext& context() const { return context_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void describe();
    PanelContext& context_;
    StageSource source_;
    SourceButton* main_;
    PinButton* pin_;
    bool onStage_ = false;
    std::optional<int> slot_;
    bool hovering_ = false;
};

// A foldable sub-list of source rows ("Screens", "Windows") whose folded flag is kept under `key`.
class SubSection : public QWidget {
    Q_OBJECT
public:
    SubSection(PanelContext& context, const QString& title, const QString& key, QWidget* parent = nullptr);

    // Keeps the row of every source still listed (with its hover and focus) and orders the rows
    // as given.
    void setSources(const QList<StageSource>& sources);
    void refresh();
    QList<SourceRow*> rows() const { return rows_; }
    FoldHeader* header() const { return header_; }
    bool closed() const;

private:
    PanelContext& context_;
    QWidget* list_;
    Fold* fold_;
    FoldHeader* header_;
    InkText* count_;
    QList<SourceRow*> rows_;
};

// The Sources section: follow focus and the two sub-lists, in the model's order.
class SourcesSection : public QWidget {
    Q_OBJECT
public:
    explicit SourcesSection(PanelContext& context, QWidget* parent = nullptr);
    void refresh();
    // Redraws what shows the property: the lists for the sources, the rows' badges for what is on
    // stage and the pins, the follow row and the summary for follow focus.
    void modelChanged(AppModel::Property property);

    CollapsibleSection* section() const { return section_; }
    FollowRow* followRow() const { return follow_; }
    SubSection* screens() const { return screens_; }
    SubSection* windows() const { return windows_; }
    // Every row of both sub-lists, screens first.
    QList<SourceRow*> rows() const;

private:
    void refreshLists();
    void refreshRows();
    PanelContext& context_;
    CollapsibleSection* section_;
    FollowRow* follow_;
    SubSection* screens_;
    SubSection* windows_;
};

} // namespace vx
