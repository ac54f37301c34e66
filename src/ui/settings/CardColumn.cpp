#include "ui/settings/CardColumn.h"

#include "controls/Footnote.h"
#include "controls/SettingBinding.h"
#include "controls/SwitchRow.h"

#include <QVBoxLayout>

namespace vx {

void follow(QObject* context, const Watch& watch, std::function<void()> update) {
    update();
    if (watch) watch(context, std::move(update));
}

CardColumn::CardColumn(StageSettings& settings) : settings_(settings), content_(new QWidget) {
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(9);
}

Watch CardColumn::watch(StageSettings::Setting setting) const {
    return settingsWatch(&settings_, setting);
}

void CardColumn::addWidget(QWidget* w) {
    column_->addWidget(w);
}

SwitchRow* CardColumn::addSwitch(const QString& label, Binding<bool> isOn) {
    return add(new SwitchRow(label, std::move(isOn)));
}

Footnote* CardColumn::addNote(const QString& text) {
    return add(new Footnote(text));
}

Footnote* CardColumn::addNote(std::function<QString()> text, const Watch& watch) {
    auto* note = addNote(QString());
    follow(note, watch, [note, text = std::move(text)] { note->setText(text()); });
    return note;
}

void CardColumn::applyWhile(QWidget* w, const Watch& watch, std::function<bool()> when) {
    follow(w, watch, [w, when = std::move(when)] { w->setVisible(when()); });
}

} // namespace vx
