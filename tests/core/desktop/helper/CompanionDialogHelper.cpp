// Another program for the companion desktop test: a red window, and on "open" a blue dialog of its
// own over it (transient for it, as a real Save dialog is); "close" closes it, "quit" ends.
#include <QApplication>
#include <QDialog>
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
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget host;
    host.setWindowTitle(QStringLiteral("Companion Host"));
    paint(host, Qt::red);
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
