#include "platform/pulse/PulseMicrophoneUse.h"
#include "base/LogCategories.h"

#include "base/AppId.h"
#include "base/TraceLog.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <unordered_set>

namespace vx {

namespace {
// Between a lost server and the next try; a server that refuses us is not asked in a loop.
constexpr pa_usec_t kRetry = 5 * PA_USEC_PER_SEC;
} // namespace

// Everything but `inUse` is touched only on the loop's thread, or under its lock.
struct PulseMicrophoneUse::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;
    std::atomic<bool> inUse{false};

    // One refresh is two list queries; a change that arrives meanwhile asks for another.
    bool querying = false;
    bool stale = false;
    std::unordered_set<std::uint32_t> monitors;
    bool found = false;

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop); }

    void connect() {
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Velantrix");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, kAppId);
        context = pa_context_new_with_proplist(api(), "Velantrix", props);
        pa_proplist_free(props);
        if (!context) {
            scheduleRetry();
            return;
        }
        pa_context_set_state_callback(context, &Impl::onState, this);
        // Waits for a server that is not there yet, and never starts one of its own.
        if (pa_context_connect(context, nullptr,
                               pa_context_flags_t(PA_CONTEXT_NOAUTOSPAWN | PA_CONTEXT_NOFAIL), nullptr) < 0)
            scheduleRetry();
    }

    void freeContext() {
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
        querying = stale = false;
    }

    void scheduleRetry() {
        inUse = false;
        if (retry) return;
        timeval at{};
        pa_gettimeofday(&at);
        pa_timeval_add(&at, kRetry);
        retry = api()->time_new(api(), &at, &Impl::onRetry, this);
    }

    void refresh() {
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY) return;
        if (querying) {
            stale = true;
            return;
        }
        querying = true;
        stale = false;
        monitors.clear();
        found = false;
        if (pa_operation* op = pa_context_get_source_info_list(context, &Impl::onSource, this))
            pa_operation_unref(op);
        else
            querying = false;
    }

    void queryFinished() {
        querying = false;
        if (stale) refresh();
    }

    static void onState(pa_context* c, void* self) {
        auto* d = static_cast<Impl*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            pa_context_set_subscribe_callback(c, &Impl::onEvent, d);
            if (pa_operation* op = pa_context_subscribe(
                    c,
                    pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT),
                    nullptr, nullptr))
                pa_operation_unref(op);
            d->refresh();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The context is freed from the retry, not inside its own callback.
            d->scheduleRetry();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
        static_cast<Impl*>(self)->refresh();
    }

    static void onSource(pa_context* c, const pa_source_info* info, int eol, void* self) {
        auto* d = static_cast<Impl*>(self);
        if (eol < 0) return d->queryFinished();
        if (eol == 0) {
            if (info->monitor_of_sink != PA_INVALID_INDEX) d->monitors.insert(info->index);
            return;
        }
        if (pa_operation* op = pa_context_get_source_output_info_list(c, &Impl::onOutput, d))
            pa_operation_unref(op);
        else
            d->queryFinished();
    }

    static void onOutput(pa_context*, const pa_source_output_info* info, int eol, void* self) {
        auto* d = static_cast<Impl*>(self);
        if (eol < 0) return d->queryFinished();
        if (eol == 0) {
            // A corked stream records nothing; a monitor is the computer's sound, not a microphone.
            if (!info->corked && !d->monitors.count(info->source)) d->found = true;
            return;
        }
        d->inUse = d->found;
        d->queryFinished();
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        auto* d = static_cast<Impl*>(self);
        api->time_free(event);
        d->retry = nullptr;
        d->freeContext();
        d->connect();
    }
};

PulseMicrophoneUse::PulseMicrophoneUse() : d(std::make_unique<Impl>()) {
    d->loop = pa_threaded_mainloop_new();
    if (!d->loop) {
        qCWarning(lcMeeting).noquote()
            << QStringLiteral("Velantrix: cannot watch the microphone: no sound server loop");
        return;
    }
    pa_threaded_mainloop_set_name(d->loop, "velantrix.mic");
    d->connect();
    if (pa_threaded_mainloop_start(d->loop) < 0) {
        qCWarning(lcMeeting).noquote()
            << QStringLiteral("Velantrix: cannot watch the microphone: the sound server loop did not start");
        d->freeContext();
        if (d->retry) d->api()->time_free(d->retry);
        d->retry = nullptr;
        pa_threaded_mainloop_free(d->loop);
        d->loop = nullptr;
    }
}

PulseMicrophoneUse::~PulseMicrophoneUse() {
    if (!d->loop) return;
    pa_threaded_mainloop_lock(d->loop);
    if (d->retry) d->api()->time_free(d->retry);
    d->retry = nullptr;
    d->freeContext();
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
}

bool PulseMicrophoneUse::inUse() const {
    return d->inUse;
}

} // namespace vx
