#pragma once
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "platform/ColorScheme.h"
#include "ui/welcome/Tween.h"
#include "ui/welcome/WelcomePages.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace vx {

class AppModel;
class CapsuleButton;
class Defaults;
class PillButton;
class PlainButton;
class Telemetry;

// The guide's step indicator: one capsule per page, the current one long and in the brand
// gradient, and the page's title under them. To assistive technology it is the step text.
class WelcomeStepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeStepIndicator(QWidget* parent = nullptr);
    void setPage(int page);
    int page() const { return page_; }
    // Width of page i's capsule as drawn now.
    double capsuleWidth(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int page_ = 0;
    int previous_ = 0;
    Tween move_;
    FramePump frames_;
};

// The four-page welcome guide: the page, the footer with its step indicator and buttons, and the
// page's tint behind both. It leads a new presenter through screen access, the one share of the
// stage window and a first switch. Main thread only.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 560, kHeight = 540;
    // Turns and Continue within this long of the last page change are ignored (a double click).
    static constexpr double kTurnHold = 0.5;

    struct Actions {
        // The guide is finished from inside it (Start, or Open Settings).
        std::function<void()> done;
        // Brings the program forward and opens the settings window.
        std::function<void()> openSettings;
        // Opens an address in the default browser.
        std::function<void(const QString&)> openUrl;
    };

    // `page` is clamped to the guide's pages. `accessOverride` replaces the model's screen access
    // in every decision (render modes). `telemetry` may be null; the consent card shows only for
    // a reporter with a check-in address.
    WelcomeView(AppModel& model, Telemetry* telemetry, std::shared_ptr<Defaults> standard, qint64 page,
                std::optional<bool> accessOverride, Actions actions, QWidget* parent = nullptr);
    ~WelcomeView() override;

    int page() const { return page_; }
    bool screenAccessAllowed() const;
    const WelcomeTryProgress& tryProgress() const { return tryProgress_; }
    WelcomeFacts facts() const;
    // The tint now (the target colour; the background may still be fading towards it).
    QColor pageAccentColor() const;

    void turnPage(int delta);
    void advanceOrFinish();
    // One firing of the once-a-second check: on the permission page, looks for access again.
    void permissionTick();

    WelcomePageView* pageView() const { return pageView_; }
    WelcomeStepIndicator* stepIndicator() const { return steps_; }
    CapsuleButton* continueButton() const { return continue_; }
    PillButton* backButton() const { return back_; }
    PlainButton* skipButton() const { return skip_; }
    PlainButton* settingsButton() const { return settings_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void paintTint(QPainter& p, const QColor& accent) const;
    QWidget* buildFooter();
    bool held() const;
    void setPage(int page);
    void pageChanged(int newPage);
    void noteOnStage();
    void modelChanged();
    void refresh();

    AppModel& model_;
    Telemetry* telemetry_;
    std::shared_ptr<Defaults> standard_;
    std::shared_ptr<Clock> clock_;
    std::optional<bool> accessOverride_;
    Actions actions_;
    int page_;
    WelcomeTryProgress tryProgress_;
    std::optional<double> turnedAt_;
    std::optional<QString> onStage_;
    Timer check_;
    QColor accentFrom_;
    QColor accent_;
    Tween accentTween_;
    // The settled tint, drawn once.
    struct TintKey {
        QRgb accent;
        int appearance;
        double dpr;
        QSize size;
        bool operator==(const TintKey&) const = default;
    };
    QPixmap tint_;
    std::optional<TintKey> tintKey_;
    FramePump frames_;
    QScrollArea* scroll_ = nullptr;
    std::optional<Appearance> scrollAppearance_;
    WelcomePageView* pageView_ = nullptr;
    WelcomeStepIndicator* steps_ = nullptr;
    CapsuleButton* continue_ = nullptr;
    PillButton* back_ = nullptr;
    PlainButton* skip_ = nullptr;
    PlainButton* settings_ = nullptr;
    Lifetime lifetime_;
};

} // namespace vx
