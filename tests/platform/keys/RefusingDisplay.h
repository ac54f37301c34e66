#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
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
#include <xcb/xinput.h>

namespace vx::keystest {

// A second name for the session's X server. Clients that open it reach the server through this
// relay, which can make the server refuse the raw key events they ask for, as a session that does
// not let programs listen to the keyboard would: their selection names window 0, so the server
// answers it with an error. The relay runs on a thread of its own, so a client that this process
// waits for still gets its answers. It passes no file descriptors.
class RefusingDisplay {
public:
    RefusingDisplay() {
        int screen = 0;
        xcb_connection_t* x = xcb_connect(nullptr, &screen);
        if (!xcb_connection_has_error(x)) {
            const xcb_query_extension_reply_t* xi = xcb_get_extension_data(x, &xcb_input_id);
            if (xi && xi->present) opcode_ = xi->major_opcode;
        }
        xcb_disconnect(x);
        server_ = qEnvironmentVariable("DISPLAY").section(':', 1).section('.', 0, 0);
        if (!opcode_ || server_.isEmpty() || pipe(wake_) != 0) return;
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
    ~RefusingDisplay() {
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
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;

    bool ok() const { return listener_ >= 0; }
    void setRefusing(bool refusing) { refusing_ = refusing; }
    // Selections of raw key events made to fail so far.
    int refusals() const { return refusals_; }
    // Runs `open` with DISPLAY naming the relay, so that the connections it opens go through it.
    void opening(const std::function<void()>& open) const {
        const QByteArray session = qgetenv("DISPLAY");
        qputenv("DISPLAY", name_.toUtf8());
        open();
        qputenv("DISPLAY", session);
    }

private:
    struct Link {
        int client = -1, server = -1;
        bool greeted = false; // the client's connection setup has gone through
        QByteArray pending;   // the client's bytes short of a whole request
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
    static quint32 word(const QByteArray& b, qsizetype at, int bytes) { // little-endian, as xcb sends it here
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | quint8(b[at + i]);
        return v;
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
                if (fds[2 + 2 * i].revents) relayClient(l);
                if (!l.done && fds[3 + 2 * i].revents) relayServer(l);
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
    void relayServer(Link& l) {
        char buffer[65536];
        const ssize_t n = read(l.server, buffer, sizeof buffer);
        l.done = n <= 0 || !writeAll(l.client, buffer, n);
    }
    // Whole requests only, so that a selection can be changed before the server sees it.
    void relayClient(Link& l) {
        char buffer[65536];
        const ssize_t n = read(l.client, buffer, sizeof buffer);
        if (n <= 0) {
            l.done = true;
            return;
        }
        l.pending.append(buffer, n);
        for (;;) {
            QByteArray& b = l.pending;
            qsizetype size = 0, head = 4;
            if (!l.greeted) {
                if (b.size() < 12) return;
                if (b[0] != 'l') { // only the byte order of this machine
                    l.done = true;
                    return;
                }
                size = 12 + (word(b, 6, 2) + 3) / 4 * 4 + (word(b, 8, 2) + 3) / 4 * 4;
            } else {
                if (b.size() < 4) return;
                size = qsizetype(word(b, 2, 2)) * 4;
                if (size == 0) { // a big request: its length follows
                    if (b.size() < 8) return;
                    size = qsizetype(word(b, 4, 4)) * 4;
                    head = 8;
                }
            }
            if (size < head || b.size() < size) return;
            QByteArray request = b.left(size);
            b.remove(0, size);
            // XISelectEvents: window, mask count and padding, then the first mask's device, length and bits.
            if (l.greeted && refusing_ && quint8(request[0]) == opcode_ &&
                quint8(request[1]) == XCB_INPUT_XI_SELECT_EVENTS && size >= head + 16 &&
                (word(request, head + 12, 4) & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS)) {
                std::memset(request.data() + head, 0, 4);
                ++refusals_;
            }
            l.greeted = true;
            if (!writeAll(l.server, request.constData(), request.size())) {
                l.done = true;
                return;
            }
        }
    }

    std::uint8_t opcode_ = 0; // XInputExtension's
    QString server_;          // the session's display number
    QString name_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> refusing_{true};
    std::atomic<int> refusals_{0};
    std::vector<Link> links_; // the relay's thread only
    std::thread thread_;
};

} // namespace vx::keystest
