#include "controls/Theme.h"

#include <QVariant>

namespace vx {

Theme::Theme(std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion,
             std::shared_ptr<ColorScheme> scheme)
    : clock_(std::move(clock)), reduceMotion_(std::move(reduceMotion)), scheme_(std::move(scheme)) {
    if (!scheme_) return;
    appearance_ = scheme_->appearance();
    connect(scheme_.get(), &ColorScheme::changed, this, [this] { setAppearance(scheme_->appearance()); });
}

Theme::~Theme() {
    // A window that outlives its theme draws as if it never had one.
    for (const auto& w : std::as_const(windows_))
        if (w) w->setProperty(kProperty, QVariant());
}

void Theme::setAppearance(Appearance appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    windows_.removeAll(nullptr);
    for (const auto& w : std::as_const(windows_)) {
        w->update();
        for (auto* child : w->findChildren<QWidget*>())
            child->update();
    }
}

void Theme::attach(QWidget* window) {
    window->setProperty(kProperty, QVariant::fromValue<QObject*>(this));
    if (!windows_.contains(window)) windows_ << window;
}

Theme* Theme::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid()) return qobject_cast<Theme*>(v.value<QObject*>());
    }
    return nullptr;
}

} // namespace vx
