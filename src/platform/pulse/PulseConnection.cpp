#include "platform/pulse/PulseConnection.h"

namespace vx {

namespace {
constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;

AudioInputError noServer(const QString& reason) {
    return AudioInputError(AudioInputError::Code::NoServer,
                           QStringLiteral("Velantrix couldn't reach the sound server (%1).").arg(reason));
}
} // namespace

PulseConnection::PulseConnection(const QString& server, const char* clientName) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) throw noServer(QStringLiteral("out of memory"));
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Velantrix");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "app.velantrix.Velantrix");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), clientName, props);
    pa_proplist_free(props);
    if (!context_) {
        pa_threaded_mainloop_free(loop_);
        throw noServer(QStringLiteral("out of memory"));
    }
    pa_context_set_state_callback(context_, &PulseConnection::stateChanged, this);
    const QByteArray address = server.toUtf8();
    if (pa_context_connect(context_, server.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
        const QString reason = lastError();
        pa_context_unref(context_);
        pa_threaded_mainloop_free(loop_);
        throw noServer(reason);
    }
    bool timedOut = false;
    {
        Lock lock(*this);
        struct Timeout {
            PulseConnection* self;
            bool* flag;
        } timeout{this, &timedOut};
        pa_time_event* timer = pa_context_rttime_new(
            context_, pa_rtclock_now() + kConnectTimeout,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto* t = static_cast<Timeout*>(data);
                *t->flag = true;
                t->self->signal();
            },
            &timeout);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || timedOut) break;
            pa_threaded_mainloop_wait(loop_);
        }
        if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    }
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        const QString reason = timedOut ? QStringLiteral("no answer") : lastError();
        {
            Lock lock(*this);
            pa_context_disconnect(context_);
        }
        pa_threaded_mainloop_stop(loop_);
        pa_context_unref(context_);
        pa_threaded_mainloop_free(loop_);
        throw noServer(reason);
    }
    Lock lock(*this);
    ready_ = true;
}

void PulseConnection::stateChanged(pa_context* context, void* data) {
    auto* self = static_cast<PulseConnection*>(data);
    if (self->ready_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && self->onLost) self->onLost();
    self->signal();
}

PulseConnection::~PulseConnection() {
    {
        Lock lock(*this);
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
    }
    pa_threaded_mainloop_stop(loop_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::wait(pa_operation* op) const {
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(op);
}

QString PulseConnection::lastError() const {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
}

AudioInputError streamError(const PulseConnection& connection, const QString& what) {
    const int code = pa_context_errno(connection.context());
    const QString reason = connection.lastError();
    if (code == PA_ERR_ACCESS || code == PA_ERR_AUTHKEY)
        return AudioInputError(
            AudioInputError::Code::Denied,
            QStringLiteral("The sound server refused to let Velantrix record %1 (%2).").arg(what, reason));
    if (code == PA_ERR_NOENTITY)
        return AudioInputError(AudioInputError::Code::NoDevice,
                               QStringLiteral("Velantrix couldn't find %1 to record.").arg(what));
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(connection.context())))
        return AudioInputError(AudioInputError::Code::NoServer,
                               QStringLiteral("The sound server went away (%1).").arg(reason));
    return AudioInputError(AudioInputError::Code::Failed,
                           QStringLiteral("Velantrix couldn't record %1 (%2).").arg(what, reason));
}

} // namespace vx
