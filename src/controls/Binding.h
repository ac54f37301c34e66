#pragma once
#include <QObject>
#include <functional>
#include <memory>

namespace vx {

class StageSettings;

// A two-way value a control shows and changes without owning it: usually a stage setting, or a
// field of a popover's state. `watch` (may be empty) tells the control when the value changed
// elsewhere; the connection lives as long as `context`.
template <class T> struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
    std::function<void(QObject* context, std::function<void()> onChange)> watch;

    void observe(QObject* context, std::function<void()> onChange) const {
        if (watch) watch(context, std::move(onChange));
    }
};

// Announces changes of a value held outside Qt's object model.
class ChangeNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

// A value owned by the binding itself (view state, tests): shared by every copy of the binding.
template <class T> Binding<T> stateBinding(T initial) {
    struct State {
        T value;
        ChangeNotifier notifier;
    };
    auto state = std::make_shared<State>();
    state->value = std::move(initial);
    return Binding<T>{[state] { return state->value; },
                      [state](const T& v) {
                          state->value = v;
                          Q_EMIT state->notifier.changed();
                      },
                      [state](QObject* context, std::function<void()> onChange) {
                          QObject::connect(&state->notifier, &ChangeNotifier::changed, context,
                                           std::move(onChange));
                      }};
}

// A binding that maps another one, e.g. a choice's value to its position in a list.
template <class To, class From>
Binding<To> mapBinding(Binding<From> from, std::function<To(const From&)> to,
                       std::function<From(const To&)> back) {
    return Binding<To>{[from, to] { return to(from.get()); },
                       [from, back](const To& v) { from.set(back(v)); }, from.watch};
}

// The action of a button that picks one value of a small choice (a corner dot, a colour swatch):
// writes its own value, whatever the binding held.
template <class T> void setChoice(const Binding<T>& binding, const T& value) {
    binding.set(value);
}

} // namespace vx
