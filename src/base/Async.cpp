#include "base/Async.h"
#include "base/LogCategories.h"

#include <QCoreApplication>
#include <QDebug>
#include <exception>

namespace vx {

void onMain(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcTasks).noquote() << "Velantrix:" << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcTasks).noquote() << "Velantrix:" << what << "failed";
    }
}
} // namespace

void spawn(QCoro::Task<> task, const char* what) {
    // The outer task is started eagerly and owns the inner one; it never throws.
    auto outer = guarded(std::move(task), what);
    QCoro::connect(std::move(outer), QCoreApplication::instance(), [] {});
}

} // namespace vx
