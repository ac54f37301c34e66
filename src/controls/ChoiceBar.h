#pragma once
#include "controls/ChoiceGroup.h"

#include <utility>
#include <vector>

namespace vx {

// A segmented choice among a few labelled values, on a sunken track; the chosen segment is raised.
// The caller gives the bar its accessible name (the setting it chooses).
class ChoiceBar : public ChoiceGroup {
    Q_OBJECT
public:
    ChoiceBar(const QStringList& labels, Binding<int> selection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A choice bar over any comparable value: `options` are (value, label) pairs in display order.
template <class T>
ChoiceBar* makeChoiceBar(Binding<T> selection, std::vector<std::pair<T, QString>> options,
                         const QString& accessibleName, QWidget* parent = nullptr) {
    QStringList labels;
    for (const auto& option : options)
        labels << option.second;
    auto values = std::make_shared<std::vector<std::pair<T, QString>>>(std::move(options));
    auto index = mapBinding<int, T>(
        std::move(selection),
        [values](const T& v) {
            for (std::size_t i = 0; i < values->size(); ++i)
                if ((*values)[i].first == v) return int(i);
            return -1;
        },
        [values](const int& i) { return (*values)[std::size_t(i)].first; });
    auto* bar = new ChoiceBar(labels, std::move(index), parent);
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace vx
