#pragma once
#include "model/StageSource.h"
#include "ui/welcome/WelcomeTryProgress.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace vx {

class CapsuleButton;
class Hero;
class HintChip;
class InkText;
class PlainButton;
class Telemetry;

// What a page is drawn from.
struct WelcomeFacts {
    int page = 0;
    bool accessAllowed = false;
    WelcomeTryProgress progress;
    // The try page's offer (tryPageSources).
    QList<StageSource> offer;
    // The share-window shortcut as text ("Ctrl+Alt+Tab"); empty while it has none.
    QString shortcutText;
    // The usage reporter has a check-in address, so the meeting page holds the consent card.
    bool usageCard = false;
    // The build names a video for the first page's link.
    bool videoLink = false;
};

struct WelcomeHint {
    QString symbol;
    QString text;
    bool operator==(const WelcomeHint&) const = default;
};

// Everything one page shows, decided from the facts alone.
struct WelcomePageContent {
    enum class Illustration { menuBar, permission, meeting, keycaps };
    Illustration illustration = Illustration::menuBar;
    bool allowed = false; // the permission picture's state
    QStringList keys;     // the key caps
    QString caption;
    bool done = false; // the key caps' check mark
    QString title;
    QString body;
    std::optional<WelcomeHint> hint;
    bool videoLink = false;
    bool requestAccessButton = false;
    bool usageCard = false;
    // The try page's source buttons; empty: no list.
    QList<StageSource> sources;
};

WelcomePageContent welcomePageContent(const WelcomeFacts& facts);
// The page's tint.
QColor welcomeAccentColor(const WelcomeFacts& facts);

// One page: the illustration, title, text and hint, then what the page adds below them. Show()
// updates it in place, so an illustration keeps running while its state changes.
class WelcomePageView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> requestAccess;
        std::function<void()> openVideo;
        std::function<void(const StageSource&)> showSource;
    };
    WelcomePageView(Telemetry* telemetry, Actions actions, QWidget* parent = nullptr);

    // `onStage`: the id of what is on stage now, if anything.
    void show(const WelcomePageContent& content, const std::optional<QString>& onStage);

    Hero* hero() const { return hero_; }
    InkText* title() const { return title_; }
    InkText* body() const { return body_; }
    HintChip* hint() const { return hint_; }
    PlainButton* videoLink() const { return video_; }
    CapsuleButton* requestAccessButton() const { return request_; }
    QWidget* usageCard() const { return usageCard_; }
    QList<CapsuleButton*> sourceButtons() const;

private:
    void setHero(const WelcomePageContent& content);
    void setSources(const QList<StageSource>& sources, const std::optional<QString>& onStage);
    Telemetry* telemetry_;
    Actions actions_;
    QVBoxLayout* column_;
    std::optional<WelcomePageContent> shown_;
    Hero* hero_ = nullptr;
    InkText* title_;
    InkText* body_;
    HintChip* hint_;
    PlainButton* video_;
    CapsuleButton* request_;
    QWidget* usageCard_ = nullptr;
    QWidget* list_;
    QVBoxLayout* listColumn_;
};

} // namespace vx
