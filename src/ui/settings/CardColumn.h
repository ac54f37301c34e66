#pragma once
#include "controls/Footnote.h"
#include "controls/SettingBinding.h"
#include "model/StageSettings.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vx {

class SwitchRow;

// Tells `context` when a value changed (the `watch` of a binding).
using Watch = std::function<void(QObject* context, std::function<void()> onChange)>;

// Runs `update` now and again whenever `watch` reports a change, for as long as `context` lives.
void follow(QObject* context, const Watch& watch, std::function<void()> update);

// The content of one option card: its controls one below the other, 9 points apart. A control
// that depends on a setting shows, hides or changes its text as soon as that setting changes;
// hiding never changes a value.
class CardColumn {
public:
    explicit CardColumn(StageSettings& settings);

    QWidget* widget() const { return content_; }
    StageSettings& settings() const { return settings_; }
    // Reports changes of one setting.
    Watch watch(StageSettings::Setting setting) const;

    template <class W> W* add(W* w) {
        addWidget(w);
        return w;
    }
    SwitchRow* addSwitch(const QString& label, Binding<bool> isOn);
    Footnote* addNote(const QString& text);
    // A footnote whose text is worked out again on every change `watch` reports.
    Footnote* addNote(std::function<QString()> text, const Watch& watch);
    // Shows `w` (already added) only while `when` holds, checked again on every change `watch`
    // reports.
    template <class W> W* showWhile(W* w, const Watch& watch, std::function<bool()> when) {
        applyWhile(w, watch, std::move(when));
        return w;
    }

private:
    void addWidget(QWidget* w);
    void applyWhile(QWidget* w, const Watch& watch, std::function<bool()> when);
    StageSettings& settings_;
    QWidget* content_;
    QVBoxLayout* column_;
};

// The (case, label) options of a choice bar over every case of an enumeration, in declared order,
// each labelled with its case name with the first letter capitalised.
template <class E> std::vector<std::pair<E, QString>> caseOptions() {
    std::vector<std::pair<E, QString>> out;
    for (E e : allCases<E>()) {
        QString label = rawValue(e);
        label[0] = label[0].toUpper();
        out.emplace_back(e, label);
    }
    return out;
}

} // namespace vx
