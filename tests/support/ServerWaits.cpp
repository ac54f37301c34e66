#include "support/ServerWaits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace vx::desktoptest {

namespace {

struct Counts {
    std::atomic<long> ours{0}, qt{0}, otherMain{0}, otherThreads{0};
    std::mutex mutex;
    std::map<WaitSite, long> sites;
};

Counts& counts() {
    static Counts c;
    return c;
}

// Whose wait this is: the first frame in this executable (ours) or in a Qt library (Qt's own).
void count() {
    Counts& c = counts();
    if (gettid() != getpid()) {
        ++c.otherThreads;
        return;
    }
    void* frames[48];
    const int n = backtrace(frames, 48);
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&count), &self);
    // The frames inside the interposed function and this one are left out.
    const void* interposed[] = {reinterpret_cast<void*>(&xcb_wait_for_reply),
                                reinterpret_cast<void*>(&xcb_wait_for_reply64),
                                reinterpret_cast<void*>(&xcb_request_check)};
    int first = 0;
    for (int i = 0; i < n; ++i)
        if (Dl_info info{}; dladdr(frames[i], &info) && std::ranges::count(interposed, info.dli_saddr))
            first = i + 1;
    bool ours = false;
    WaitSite site;
    std::size_t kept = 0;
    for (int i = first; i < n && kept < site.ours.size(); ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        if (info.dli_fbase == self.dli_fbase) {
            ours = ours || !site.qt;
            site.ours[kept++] = std::uintptr_t(frames[i]) - std::uintptr_t(self.dli_fbase);
        } else if (!ours && !site.qt && std::strstr(info.dli_fname, "libQt6")) {
            site.qt = std::uintptr_t(frames[i]);
        }
    }
    if (!ours && !site.qt) {
        ++c.otherMain;
        return;
    }
    ++(ours ? c.ours : c.qt);
    std::lock_guard lock(c.mutex);
    ++c.sites[site];
}

template <class F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// A function's name without its return type, template arguments and parameters.
QString shortName(QString name) {
    static const QRegularExpression inner(QStringLiteral("<[^<>]*>|\\([^()]*\\)"));
    for (QString before; before != name;)
        before = std::exchange(name, QString(name).remove(inner));
    name = name.trimmed();
    if (name.endsWith(QStringLiteral(" const"))) name.chop(6);
    return name.mid(name.lastIndexOf(' ') + 1);
}

} // namespace

ServerWaits serverWaits() {
    Counts& c = counts();
    return {c.ours, c.qt, c.otherMain, c.otherThreads};
}

bool serverWaitsCounted() {
    // Exported, this definition is the one every library finds.
    return dlsym(RTLD_DEFAULT, "xcb_request_check") == reinterpret_cast<void*>(&xcb_request_check);
}

std::map<WaitSite, long> takeWaitSites() {
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    return std::exchange(c.sites, {});
}

QString describe(const WaitSite& site) {
    QStringList args{"-f", "-C", "-e", QCoreApplication::applicationFilePath()};
    // A return address points after its call: one byte back is inside it.
    for (std::uintptr_t a : site.ours)
        if (a) args << QStringLiteral("0x%1").arg(a - 1, 0, 16);
    QProcess p;
    p.start(QStringLiteral("addr2line"), args);
    p.waitForFinished(10000);
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n');
    QStringList names;
    for (int i = 0; i < lines.size() && names.size() < 2; i += 2) { // a name, then its file and line
        const QString name = shortName(lines[i]);
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("std::")) &&
            !name.endsWith(QStringLiteral("::reply")))
            names << name;
    }
    QString qt;
    if (Dl_info info{}; site.qt && dladdr(reinterpret_cast<void*>(site.qt), &info) && info.dli_sname) {
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, nullptr);
        qt = QStringLiteral("Qt's ") +
             shortName(QString::fromLatin1(demangled ? demangled : info.dli_sname)) + QStringLiteral(" < ");
        std::free(demangled);
    }
    return qt + names.join(QStringLiteral(" < "));
}

} // namespace vx::desktoptest

extern "C" {
void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    static const auto real =
        vx::desktoptest::next<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(
            "xcb_wait_for_reply");
    vx::desktoptest::count();
    return real(c, request, e);
}
void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
    static const auto real =
        vx::desktoptest::next<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>(
            "xcb_wait_for_reply64");
    vx::desktoptest::count();
    return real(c, request, e);
}
xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    static const auto real =
        vx::desktoptest::next<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>(
            "xcb_request_check");
    vx::desktoptest::count();
    return real(c, cookie);
}
}
