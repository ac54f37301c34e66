#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace vx::keystest {

// A second name for the session's X server. Clients that open it reach the server through this
// relay, which hands each whole request of a client, and each whole answer of the server (reply,
// event or error), to a hook that says what goes on now: the same bytes, changed ones, nothing (held
// back) or ones held before as well. The relay runs on a thread of its own, so a client that this
// process waits for still gets its answers; the hooks run there. It passes no file descriptors, and
// only clients of this machine's byte order.
class DisplayRelay {
public:
    using Hook = std::function<QByteArray(QByteArray)>;

    // An empty hook passes everything as it is.
    DisplayRelay(Hook request, Hook answer) : request_(std::move(request)), answer_(std::move(answer)) {
        server_ = qEnvironmentVariable("DISPLAY").section(':', 1).section('.', 0, 0);
        if (server_.isEmpty() || pipe(wake_) != 0) return;
        // A display number nobody uses: its socket name is free.
        for (int n = 100; n < 1000 && listener_ < 0; ++n) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const Address address = abstractAddress(QString::number(n));
            if (bind(fd, address.get(), address.size) == 0 && listen(fd, 8) == 0) {
                listener_ = fd;
                name_ = QStringLiteral(":%1").arg(n);
            } else {
                close(fd);
            }
        }
        if (listener_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~DisplayRelay() {
        if (thread_.joinable()) {
            const char stop = 0;
            (void)!write(wake_[1], &stop, 1);
            thread_.join();
        }
        for (const Link& l : links_)
            close(l.client), close(l.server);
        if (listener_ >= 0) close(listener_);
        for (const int fd : wake_)
            if (fd >= 0) close(fd);
    }
    DisplayRelay(const DisplayRelay&) = delete;
    DisplayRelay& operator=(const DisplayRelay&) = delete;

    bool ok() const { return listener_ >= 0; }
    // Runs `open` with DISPLAY naming the relay, so that the connections it opens go through it.
    void opening(const std::function<void()>& open) const {
        const QByteArray session = qgetenv("DISPLAY");
        qputenv("DISPLAY", name_.toUtf8());
        open();
        qputenv("DISPLAY", session);
    }

    static quint32 word(const QByteArray& b, qsizetype at, int bytes) { // little-endian, as xcb sends it here
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | quint8(b[at + i]);
        return v;
    }
    // Where a request's fields begin: after its length, which a big request gives in a second word.
    static qsizetype requestHead(const QByteArray& request) { return word(request, 2, 2) == 0 ? 8 : 4; }

private:
    // One direction of a link: bytes short of a whole request or answer.
    struct Stream {
        QByteArray pending;
        bool greeted = false; // the connection setup has gone through
    };
    struct Link {
        int client = -1, server = -1;
        Stream requests, answers;
        bool done = false;
    };

    // X's socket in the abstract namespace, named by exactly as many bytes as a client uses.
    struct Address {
        sockaddr_un un{};
        socklen_t size = 0;
        const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&un); }
    };
    static Address abstractAddress(const QString& display) {
        Address a;
        a.un.sun_family = AF_UNIX;
        const QByteArray path = "/tmp/.X11-unix/X" + display.toUtf8();
        std::memcpy(a.un.sun_path + 1, path.constData(), std::size_t(path.size()));
        a.size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(path.size()));
        return a;
    }
    static bool writeAll(int fd, const char* data, qsizetype size) {
        while (size > 0) {
            const ssize_t n = write(fd, data, std::size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n, size -= n;
        }
        return true;
    }
    // The size of the whole request at the start of `b`, 0 when it is not all there yet.
    static qsizetype requestSize(const QByteArray& b, bool greeted) {
        if (!greeted) // byte order, protocol version, then the lengths of the name and data
            return b.size() < 12 ? 0 : 12 + (word(b, 6, 2) + 3) / 4 * 4 + (word(b, 8, 2) + 3) / 4 * 4;
        if (b.size() < 4 || (word(b, 2, 2) == 0 && b.size() < 8)) return 0;
        return qsizetype(word(b, 2, 2) ? word(b, 2, 2) : word(b, 4, 4)) * 4;
    }
    // The same for an answer: 32 bytes, and a reply or generic event says how many more follow.
    static qsizetype answerSize(const QByteArray& b, bool greeted) {
        if (!greeted) return b.size() < 8 ? 0 : 8 + qsizetype(word(b, 6, 2)) * 4;
        if (b.size() < 32) return 0;
        const bool longer = b[0] == 1 || (quint8(b[0]) & 0x7f) == XCB_GE_GENERIC;
        return 32 + (longer ? qsizetype(word(b, 4, 4)) * 4 : 0);
    }

    void run() {
        for (;;) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link& l : links_) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents) return;
            if (fds[1].revents & POLLIN) accepted();
            for (std::size_t i = 0; i < links_.size() && 2 + 2 * i < fds.size(); ++i) {
                Link& l = links_[i];
                if (fds[2 + 2 * i].revents) l.done = !relay(l, true);
                if (!l.done && fds[3 + 2 * i].revents) l.done = !relay(l, false);
            }
            for (std::size_t i = links_.size(); i-- > 0;)
                if (links_[i].done) {
                    close(links_[i].client), close(links_[i].server);
                    links_.erase(links_.begin() + std::ptrdiff_t(i));
                }
        }
    }
    void accepted() {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const Address address = abstractAddress(server_);
        if (connect(server, address.get(), address.size) != 0) {
            close(client), close(server);
            return;
        }
        links_.push_back({client, server});
    }
    // Whole requests or answers only, each through its hook once the setup has gone through; what
    // one read brings goes on in one write. False once the link is over.
    bool relay(Link& l, bool requests) {
        const int from = requests ? l.client : l.server, to = requests ? l.server : l.client;
        Stream& s = requests ? l.requests : l.answers;
        const Hook& hook = requests ? request_ : answer_;
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) return false;
        if (s.greeted && !hook && s.pending.isEmpty()) return writeAll(to, buffer, n);
        s.pending.append(buffer, n);
        if (requests && !s.greeted && s.pending[0] != 'l') return false; // another byte order
        QByteArray out;
        for (;;) {
            const qsizetype whole =
                requests ? requestSize(s.pending, s.greeted) : answerSize(s.pending, s.greeted);
            if (whole <= 0 || s.pending.size() < whole) break;
            QByteArray part = s.pending.left(whole);
            s.pending.remove(0, whole);
            out += s.greeted && hook ? hook(std::move(part)) : part;
            s.greeted = true;
        }
        return writeAll(to, out.constData(), out.size());
    }

    Hook request_, answer_;
    QString server_; // the session's display number
    QString name_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Link> links_; // the relay's thread only
    std::thread thread_;
};

} // namespace vx::keystest
