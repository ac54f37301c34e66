#pragma once
#include "platform/KeyNames.h"

#include <QHash>

namespace vx {

// Key names of a scripted layout: a US layout unless a test names keys itself.
class SimKeyNames final : public KeyNames {
public:
    std::optional<QString> layoutName(int keyCode) const override;

    // --- scripting ---
    void setName(int keyCode, const QString& name) { names_[keyCode] = name; }
    void setUntranslatable(int keyCode) { names_[keyCode] = QString(); }
    // No layout at all: nothing translates.
    void setLayoutAvailable(bool available) { available_ = available; }

private:
    QHash<int, QString> names_; // empty text: the key does not translate
    bool available_ = true;
};

} // namespace vx
