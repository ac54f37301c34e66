#pragma once
#include "base/Clock.h"
#include "ui/panel/TransportRow.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QTime>

namespace vx {

// The countdown's length in whole minutes, 1 to 120, read as "1 minute", "2 minutes".
class MinutesStepper : public QSpinBox {
    Q_OBJECT
public:
    explicit MinutesStepper(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};

// The transport row's countdown button: its title is the time left, lit while a countdown runs,
// redrawn every second while there is one. A click opens a popover that sets one up or, while
// one runs or has finished, adds a minute, stops or clears it.
class CountdownButton : public TransportButton {
    Q_OBJECT
public:
    explicit CountdownButton(AppModel& model, QWidget* parent = nullptr);
    ~CountdownButton() override;

    bool open() const { return popover_ && popover_->isVisible(); }
    bool byClock() const { return byClock_; }
    QTime clock() const { return clock_; }
    void setByClock(bool value);
    void setClock(QTime value) { clock_ = value; }
    TransportPopover* popover() const { return popover_; }

    QString countdownText() const;
    void refresh();
    void openPopover();
    // Works out the end from the popover's choices and starts the countdown.
    void startCountdown();
    // The setup popover's "At zero" choices, offered afresh after the saved scenes change.
    void scenesChanged() { fillAtZero(); }

private:
    void buildPopover();
    void buildSetup();
    void buildRunning();
    void fillAtZero();
    void tick();
    AppModel& model_;
    bool byClock_ = false;
    QTime clock_;
    TransportPopover* popover_ = nullptr;
    // Which content the popover holds, to rebuild it only when that changes.
    enum class Shown { none, setup, running, finished } shown_ = Shown::none;
    TimerId ticker_ = 0;
    InkText* heading_ = nullptr;
    QPointer<QComboBox> atZero_;
};

} // namespace vx
