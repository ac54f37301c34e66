#include "ui/settings/PrivateBadgeCard.h"

#include "controls/Footnote.h"
#include "controls/SettingBinding.h"
#include "controls/SwitchRow.h"

#include <QVBoxLayout>

namespace vx {

namespace {
QWidget* badgeContent(StageSettings& settings, SwitchRow*& row) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    row = new SwitchRow(QStringLiteral("Show “Kept off stage” on private windows"),
                        settingBinding(&settings, StageSettings::Setting::privateBadgeOn,
                                       &StageSettings::privateBadgeOn, &StageSettings::setPrivateBadgeOn),
                        content);
    column->addWidget(row);
    column->addWidget(
        new Footnote(QStringLiteral("When you switch to a window that can't go on stage, a badge shows "
                                    "on it for two seconds, so you know the stage was blurred on "
                                    "purpose. Only you see it, never the audience."),
                     content));
    return content;
}
} // namespace

PrivateBadgeCard::PrivateBadgeCard(StageSettings& settings, QWidget* parent)
    : OptionCard(QStringLiteral("On your screen"), badgeContent(settings, switch_), parent) {}

} // namespace vx
