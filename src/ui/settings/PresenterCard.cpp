#include "ui/settings/PresenterCard.h"

#include "base/Async.h"
#include "controls/BrandField.h"
#include "controls/Footnote.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "core/AppModel.h"
#include "idle/IdleMedia.h"
#include "ui/settings/CardParts.h"
#include "ui/settings/PhotoFramer.h"
#include "ui/settings/PositionPicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx {

namespace {
const QString kFootnote = QStringLiteral(
    "A card with your photo, name, job title, company and logo on the idle screen, so people joining know "
    "who "
    "they're waiting for. Drag the photo to move it in the circle, and zoom with the slider or by pinching. "
    "Without a photo it shows your initials.");
} // namespace

PresenterCard::PresenterCard(AppModel& model, QWidget* parent)
    : OptionCard(QStringLiteral("Presenter"), new QWidget, parent), model_(model) {
    using S = StageSettings::Setting;
    using St = StageSettings;
    StageSettings& settings = model_.settings();
    IdleMedia& media = model_.idleMedia();
    auto* column = cardparts::column(content());
    switch_ =
        new SwitchRow(QStringLiteral("Show who's presenting"),
                      settingBinding<bool>(&settings, S::presenterOn, &St::presenterOn, &St::setPresenterOn));
    column->addWidget(switch_);

    details_ = new QWidget;
    auto* inner = cardparts::column(details_);
    inner->addWidget(
        new BrandField(QStringLiteral("Name"), cardparts::text(settings, S::presenterName, &St::presenterName,
                                                               &St::setPresenterName)));
    inner->addWidget(new BrandField(
        QStringLiteral("Job title (optional)"),
        cardparts::text(settings, S::presenterTitle, &St::presenterTitle, &St::setPresenterTitle)));
    inner->addWidget(new BrandField(
        QStringLiteral("Company (optional)"),
        cardparts::text(settings, S::presenterCompany, &St::presenterCompany, &St::setPresenterCompany)));
    framerSlot_ = new QWidget;
    auto* slot = new QVBoxLayout(framerSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(framerSlot_);

    photo_ = new PillButton(QStringLiteral("Choose a photo"), QStringLiteral("person.crop.circle"), QString(),
                            [&media] { spawn(media.choosePresenterPhoto(), "presenter photo"); });
    initials_ = new PillButton(QStringLiteral("Use initials"), QStringLiteral("arrow.uturn.backward"),
                               QString(), [&media] { media.clearPresenterPhoto(); });
    inner->addWidget(cardparts::pillRow({photo_, initials_}));
    logo_ = new PillButton(QStringLiteral("Add a company logo"), QStringLiteral("building.2"), QString(),
                           [&media] { spawn(media.choosePresenterLogo(), "presenter logo"); });
    noLogo_ = new PillButton(QStringLiteral("No logo"), QStringLiteral("xmark"), QString(),
                             [&media] { media.clearPresenterLogo(); });
    inner->addWidget(cardparts::pillRow({logo_, noLogo_}));

    auto* spotRow = new QHBoxLayout;
    spotRow->setSpacing(14);
    picker_ = new PresenterSpotPicker(settingBinding<St::PresenterSpot>(
        &settings, S::presenterSpot, &St::presenterSpot, &St::setPresenterSpot));
    spotRow->addWidget(picker_, 0, Qt::AlignVCenter);
    spotLine_ = new InkText(QString(), 12, QFont::Normal, 0.7);
    spotRow->addWidget(spotLine_, 0, Qt::AlignVCenter);
    spotRow->addStretch(1);
    inner->addLayout(spotRow);
    column->addWidget(details_);
    column->addWidget(new Footnote(kFootnote));

    connect(&settings, &StageSettings::changed, this, [this](S s) {
        if (s == S::presenterPhotoName) rebuildFramer();
        if (s == S::presenterOn || s == S::presenterPhotoName || s == S::presenterLogoName ||
            s == S::presenterSpot)
            refresh();
    });
    // A photo chosen a moment ago may still be decoding.
    connect(&settings, &StageSettings::picturesReady, this, [this] {
        if (!framer_) rebuildFramer();
    });
    rebuildFramer();
    refresh();
}

QString PresenterCard::spotText() const {
    return QStringLiteral("Shown in the ") + presenterSpotWords(model_.settings().presenterSpot()) +
           QStringLiteral(".");
}

// The framer edits one photo: a new photo name brings a new framer, an unreadable one none.
void PresenterCard::rebuildFramer() {
    delete framer_;
    framer_ = nullptr;
    if (const auto photo = model_.settings().presenterPhoto()) {
        framer_ = new PhotoFramer(model_.settings(), *photo, 96, 1, 4, framerSlot_);
        framerSlot_->layout()->addWidget(framer_);
    }
    framerSlot_->setVisible(framer_ != nullptr);
}

void PresenterCard::refresh() {
    const StageSettings& settings = model_.settings();
    details_->setVisible(settings.presenterOn());
    const bool photo = !settings.presenterPhotoName().isEmpty();
    photo_->setTitle(photo ? QStringLiteral("Change photo") : QStringLiteral("Choose a photo"));
    initials_->setVisible(photo);
    const bool logo = !settings.presenterLogoName().isEmpty();
    logo_->setTitle(logo ? QStringLiteral("Change logo") : QStringLiteral("Add a company logo"));
    noLogo_->setVisible(logo);
    spotLine_->setText(spotText());
}

} // namespace vx
