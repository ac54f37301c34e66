#include "ui/settings/CaptionLanguageMenu.h"

#include "controls/SettingBinding.h"
#include "core/AppModel.h"

#include <QMenu>
#include <QPointer>

namespace vx {

namespace {
QString shownLanguage(AppModel& model) {
    const QString stored = model.settings().captionLanguage();
    for (const auto& [id, name] : model.captionLanguages())
        if (id == stored) return name;
    return CaptionLanguageMenu::kOwnLanguage;
}
} // namespace

CaptionLanguageMenu::CaptionLanguageMenu(AppModel& model, QWidget* parent)
    : MenuField(
          QStringLiteral("Caption language"), [&model] { return shownLanguage(model); },
          [m = QPointer<AppModel>(&model)](QMenu& menu) {
              if (!m) return;
              addItem(menu, kOwnLanguage, [m] {
                  if (m) m->setCaptionLanguage(QString());
              });
              menu.addSeparator();
              for (const auto& [id, name] : m->captionLanguages())
                  addItem(menu, name, [m, id] {
                      if (m) m->setCaptionLanguage(id);
                  });
          },
          parent) {
    // Whichever control changed the language, every menu shows it.
    settingsWatch(&model.settings(), StageSettings::Setting::captionLanguage)(this, [this] {
        updateGeometry();
        update();
    });
}

} // namespace vx
