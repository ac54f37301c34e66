#pragma once
#include "controls/AccessibleControl.h"
#include "controls/MenuText.h"
#include "controls/PillButton.h"
#include "controls/PlainButton.h"

#include <QWidget>

class QMenu;

namespace vx {

class StageSettings;
struct PanelContext;

// The program's mark: a brand-gradient tile with a small stage on it.
class LogoMark : public QWidget, public DecorativeView {
    Q_OBJECT
public:
    explicit LogoMark(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A round header button: a symbol on a `cardFill` circle with a `hairline` ring.
class HeaderIcon : public PlainButton {
    Q_OBJECT
public:
    HeaderIcon(const QString& symbol, const QString& label, const QString& help, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
};

// Covers or uncovers the stage window on the presenter's own screen.
class StageToggle : public PillButton {
    Q_OBJECT
public:
    StageToggle(StageSettings& settings, QWidget* parent = nullptr);
    void refresh();

private:
    StageSettings& settings_;
};

// The panel's top row: logo, name, the stage toggle, Settings, the More menu and Quit.
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    explicit PanelHeader(PanelContext& context, QWidget* parent = nullptr);

    StageToggle* stageToggle() const { return toggle_; }
    HeaderIcon* settingsButton() const { return settings_; }
    // Null for the sample model, which has no More menu.
    HeaderIcon* moreButton() const { return more_; }
    HeaderIcon* quitButton() const { return quit_; }
    // A fresh More menu reflecting the current state; the caller owns it.
    QMenu* buildMoreMenu(QWidget* parent = nullptr);

private:
    void quit();
    PanelContext& context_;
    StageToggle* toggle_;
    HeaderIcon* settings_;
    HeaderIcon* more_ = nullptr;
    HeaderIcon* quit_;
};

} // namespace vx
