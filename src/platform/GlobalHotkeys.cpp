#include "platform/GlobalHotkeys.h"

namespace vx {

QString grabResultText(GrabResult result) {
    switch (result) {
    case GrabResult::grabbed:
        return QStringLiteral("registered");
    case GrabResult::heldByAnotherProgram:
        return QStringLiteral("another program holds this combination");
    case GrabResult::unknownKey:
        return QStringLiteral("no such key on this keyboard");
    case GrabResult::unavailable:
        return QStringLiteral("no keyboard service");
    }
    return {};
}

} // namespace vx
