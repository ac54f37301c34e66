// Another program for the desktop tests: a red window, and on "open" a blue dialog of its own over
// it (transient for it, as a real Save dialog is); "close" closes it, "quit" ends. With
// "--translucent" the window has a clear 16-pixel margin and corners of radius 12, drawn with alpha.
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {
void paint(QWidget& w, Qt::GlobalColor colour) {
    QPalette p = w.palette();
    p.setColor(QPalette::Window, colour);
    w.setPalette(p);
    w.setAutoFillBackground(true);
}
class RoundedWindow : public QWidget {
public:
    bool rounded = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!rounded) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRoundedRect(QRectF(rect()).adjusted(16, 16, -16, -16), 12, 12);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool translucent = app.arguments().contains(QStringLiteral("--translucent"));
    RoundedWindow host;
    host.setWindowTitle(QStringLiteral("Companion Host"));
    if (translucent) {
        host.rounded = true;
        host.setAttribute(Qt::WA_TranslucentBackground);
        host.setWindowFlag(Qt::FramelessWindowHint);
    } else {
        paint(host, Qt::red);
    }
    host.setGeometry(1540, 80, 340, 260);
    host.show();
    QDialog* dialog = nullptr;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin)) return app.quit();
        const QString command = QString::fromLatin1(line).trimmed();
        if (command == QLatin1String("open") && !dialog) {
            dialog = new QDialog(&host);
            dialog->setWindowTitle(QStringLiteral("Companion Dialog"));
            paint(*dialog, Qt::blue);
            dialog->setGeometry(host.x() + 90, host.y() + 80, 160, 100);
            dialog->show();
        } else if (command == QLatin1String("close") && dialog) {
            delete dialog;
            dialog = nullptr;
        } else if (command == QLatin1String("quit")) {
            app.quit();
        }
    });
    return app.exec();
}
