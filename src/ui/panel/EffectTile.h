#pragma once
#include "controls/Binding.h"
#include "controls/PlainButton.h"

#include <QColor>
#include <memory>

namespace vx {

class AppModel;
class Timer;

// The red of the record tile and of the live captions' listening dot.
QColor recordRed();

// The record tile's clock: "m:ss" below an hour, "h:mm:ss" from then on; negative times read "0:00".
QString recordElapsedText(double seconds);

// One tile of the effects grid: a symbol, a title and a detail line on a rounded card that fills its
// share of the row. Subclasses say what it shows in each state.
class TileButton : public PlainButton {
    Q_OBJECT
public:
    enum class Fill { rest, brand, recording };
    struct Face {
        QString symbol;
        QColor symbolInk;
        QString title;
        QColor titleInk;
        // A single space when there is nothing to show, so every tile keeps three lines.
        QString detail;
        QColor detailInk;
        Fill fill = Fill::rest;
        bool digits = false; // the detail is a running clock: digits of equal width
    };
    static constexpr double kRadius = 12, kSymbolFrame = 22, kPadY = 10, kGap = 6;

    explicit TileButton(QWidget* parent = nullptr);
    virtual Face face() const = 0;
    // The display text of the tile's shortcut; empty when it has none.
    QString keys() const { return keys_; }
    void setKeys(const QString& keys);
    // Lit tiles cast the brand-coloured shadow, which the grid paints behind them.
    bool lit() const { return face().fill == Fill::brand; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool accessibleChildrenIgnored() const override { return true; }

Q_SIGNALS:
    // What the tile shows changed; the grid repaints the shadows.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    // Repaints and tells the grid.
    void restyle();
    QString keys_;
};

// An effect's on/off tile: lit on the brand gradient while `isOn`; a click writes the opposite.
class EffectTile : public Toggleable<TileButton> {
    Q_OBJECT
public:
    EffectTile(const QString& title, const QString& symbol, const QString& help, Binding<bool> isOn,
               QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool isOn() const override { return isOn_.get(); }
    void setHelp(const QString& help);
    Face face() const override;

private:
    QString title_;
    QString symbol_;
    Binding<bool> isOn_;
    bool shown_;
};

// Starts or stops recording the stage. Shows a running clock while recording and ignores clicks
// while a start or stop is under way.
class RecordTile : public TileButton {
    Q_OBJECT
public:
    explicit RecordTile(AppModel& model, QWidget* parent = nullptr);
    ~RecordTile() override;

    Face face() const override;
    void refresh();

private:
    void tick();
    AppModel& model_;
    std::unique_ptr<Timer> ticker_;
};

// The privacy guard's tile: lit while the guard watches a non-empty list. With an empty list a click
// opens the settings on the Privacy tab; otherwise it pauses or resumes the guard.
class PrivacyTile : public EffectTile {
    Q_OBJECT
public:
    PrivacyTile(AppModel& model, std::function<void()> openPrivacySettings, QWidget* parent = nullptr);

private:
    void refreshHelp();
    AppModel& model_;
};

} // namespace vx
