#pragma once
#include "model/StageSettingsEnums.h"
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QImage>
#include <QString>
#include <optional>

namespace vx {

// What the presenter card shows.
struct StagePresenter {
    QString name;
    QString detail;
    QImage photo;
    QImage logo;
    bool operator==(const StagePresenter&) const = default;
};

// The presenter card's slice of the stage settings.
struct PresenterLook {
    std::optional<StagePresenter> presenter; // none: no card
    StageSettingsTypes::PresenterSpot presenterSpot = StageSettingsTypes::PresenterSpot::bottomLeft;
    bool operator==(const PresenterLook&) const = default;
};

// The card on the idle screen that says who presents: a photo or initials, name and detail, and a
// logo, in a corner or at the bottom.
class StagePresenterCard {
public:
    explicit StagePresenterCard(const StageState& stage);

    const Layer::Ptr& presenterCard() const { return card_; }
    const Layer::Ptr& presenterPhoto() const { return photo_; }
    const Layer::Ptr& presenterInitials() const { return initials_; }
    const TextLayer::Ptr& presenterInitialsLabel() const { return initialsLabel_; }
    const TextLayer::Ptr& presenterName() const { return name_; }
    const TextLayer::Ptr& presenterDetail() const { return detail_; }
    const Layer::Ptr& presenterLogo() const { return logo_; }

    // Whether the look changed; the owner lays the idle screen out again then.
    bool apply(const PresenterLook& look);
    const PresenterLook& look() const { return look_; }
    // Shows the card on the idle screen, when there is a presenter.
    void setShown(bool shown);
    // Lays out the card; gives the lowest height the idle column may use.
    double layout();

private:
    const StageState& stage_;
    const Layer::Ptr card_ = Layer::make();
    const Layer::Ptr photo_ = Layer::make();
    const Layer::Ptr initials_ = Layer::make();
    const TextLayer::Ptr initialsLabel_ = TextLayer::make();
    const TextLayer::Ptr name_ = TextLayer::make();
    const TextLayer::Ptr detail_ = TextLayer::make();
    const Layer::Ptr logo_ = Layer::make();
    PresenterLook look_;
};

} // namespace vx
