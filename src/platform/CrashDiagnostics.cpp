#include "platform/CrashDiagnostics.h"

#include <csignal>
#include <iterator>

namespace vx {

namespace {
struct NamedSignal {
    int number;
    const char* name;
};
constexpr NamedSignal kCrashSignals[] = {{SIGILL, "SIGILL"},  {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},
                                         {SIGFPE, "SIGFPE"},  {SIGKILL, "SIGKILL"}, {SIGBUS, "SIGBUS"},
                                         {SIGSEGV, "SIGSEGV"}};
} // namespace

const char* crashSignalName(int signal) {
    for (const NamedSignal& s : kCrashSignals)
        if (s.number == signal) return s.name;
    return nullptr;
}

std::optional<int> crashSignalNumber(QByteArrayView name) {
    for (const NamedSignal& s : kCrashSignals)
        if (name == s.name) return s.number;
    return std::nullopt;
}

} // namespace vx
