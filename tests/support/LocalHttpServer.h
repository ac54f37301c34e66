#pragma once
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <vector>

namespace vx {

// An HTTP/1.1 server on 127.0.0.1 for tests. It keeps every request it reads (bodies by
// Content-Length) and answers each with the status set at that moment, or holds it unanswered.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // A status line such as "204 No Content" and extra header lines ("Name: value\r\n"); an
    // empty status holds requests without an answer.
    void answerWith(const QByteArray& status, const QByteArray& extraHeaders = {}) {
        status_ = status;
        extraHeaders_ = extraHeaders;
    }
    bool waitForRequests(std::size_t count, int ms = 5000) {
        return QTest::qWaitFor([&] { return requests.size() >= count; }, ms);
    }

    std::vector<Request> requests;

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headEnd + 4 + length) return;
        request.body = buffer.mid(headEnd + 4, length);
        pending_.remove(socket);
        requests.push_back(request);
        if (status_.isEmpty()) return;
        socket->write("HTTP/1.1 " + status_ + "\r\nContent-Length: 0\r\nConnection: close\r\n" +
                      extraHeaders_ + "\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray status_ = "200 OK";
    QByteArray extraHeaders_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

} // namespace vx
