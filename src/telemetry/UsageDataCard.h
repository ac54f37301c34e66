#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vx {

class Footnote;
class PillButton;
class SwitchRow;
class Telemetry;

// Where the presenter agrees to share feature counts and crash summaries with the daily check-in,
// and can read the record a check-in would send. The compact form sits in the welcome guide, the
// full form in the settings window. Hosts make it only while the reporter has a check-in address.
class UsageDataCard : public QWidget {
    Q_OBJECT
public:
    UsageDataCard(Telemetry& telemetry, bool compact, QWidget* parent = nullptr);

    static constexpr int kCompactMaxWidth = 380;

    bool compact() const { return compact_; }
    bool showsEvent() const { return showEvent_; }
    void setShowsEvent(bool shown);
    // The record as it is shown: pretty-printed with sorted keys.
    QString sentEventText() const;

    SwitchRow* switchRow() const { return switch_; }
    Footnote* betaNote() const { return beta_; }
    PillButton* eventButton() const { return button_; }
    QLabel* eventView() const { return event_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildContent(QWidget* parent);
    void refresh();
    Telemetry& telemetry_;
    bool compact_;
    bool showEvent_ = false;
    SwitchRow* switch_ = nullptr;
    Footnote* beta_ = nullptr;
    PillButton* button_ = nullptr;
    QWidget* eventBlock_ = nullptr;
    QLabel* event_ = nullptr;
};

} // namespace vx
