#pragma once

class QWidget;

namespace vx {

class StageSettings;

// The short cards of the "Stage" section: a switch or a choice, and what it means.
QWidget* glowCard(StageSettings& settings);
QWidget* meetingsCard(StageSettings& settings);
QWidget* notificationsCard(StageSettings& settings);
QWidget* shapeCard(StageSettings& settings);
QWidget* fitCard(StageSettings& settings);
QWidget* backdropCard(StageSettings& settings);
QWidget* smoothnessCard(StageSettings& settings);

} // namespace vx
