#include "base/LogCategories.h"
#include "base/TraceLog.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A presenter turns one subsystem's log on or off with a rule; the others keep their defaults.
TEST(LogCategories, RulesTurnOneSubsystemOnOrOff) {
    struct Case {
        const char* rules;
        const QLoggingCategory& (*category)();
        QtMsgType type;
        bool shown;
    } cases[] = {
        {"", lcGuard, QtWarningMsg, true},
        {"", lcGuard, QtInfoMsg, true},
        {"", lcGuard, QtDebugMsg, false},
        {"app.velantrix.Velantrix.guard.debug=true", lcGuard, QtDebugMsg, true},
        {"app.velantrix.Velantrix.guard.debug=true", lcCapture, QtDebugMsg, false},
        {"app.velantrix.Velantrix.recording.warning=false", lcRecording, QtWarningMsg, false},
        {"app.velantrix.Velantrix.recording.warning=false", lcSettings, QtWarningMsg, true},
        {"app.velantrix.Velantrix.*.debug=true", lcCamera, QtDebugMsg, true},
    };
    for (const Case& c : cases) {
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        LogCapture log;
        if (c.type == QtWarningMsg) qCWarning(c.category) << "line";
        if (c.type == QtInfoMsg) qCInfo(c.category) << "line";
        if (c.type == QtDebugMsg) qCDebug(c.category) << "line";
        EXPECT_EQ(log.lines.size(), c.shown ? 1 : 0) << c.rules << " " << c.category().categoryName();
    }
    QLoggingCategory::setFilterRules(QString());
}

} // namespace
} // namespace vx
