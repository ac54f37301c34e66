#pragma once
#include "ui/settings/MenuField.h"

namespace vx {

class AppModel;

// The menu that chooses the language live captions are recognised in: "The computer's language"
// (the empty text), then each language installed on this computer. The field shows the stored
// choice, or the computer's language when the stored one is not installed.
class CaptionLanguageMenu : public MenuField {
    Q_OBJECT
public:
    static inline const QString kOwnLanguage = QStringLiteral("The computer's language");

    explicit CaptionLanguageMenu(AppModel& model, QWidget* parent = nullptr);
};

} // namespace vx
