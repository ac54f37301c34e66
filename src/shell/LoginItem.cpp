#include "shell/LoginItem.h"

#include "base/AppId.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vx {

LoginItem::LoginItem(QObject* parent)
    : LoginItem(defaultEntryPath(), QCoreApplication::applicationFilePath(), parent) {}

LoginItem::LoginItem(QString entryPath, QString program, QObject* parent)
    : LoginItemModel(parent), path_(std::move(entryPath)), program_(std::move(program)) {
    isOn_ = entryEnabled(path_);
}

QString LoginItem::defaultEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QString::fromLatin1(kAppId) + QStringLiteral(".desktop");
}

std::optional<QString> LoginItem::execArgument(const QString& program) {
    if (!QDir::isAbsolutePath(program)) return std::nullopt;
    for (QChar c : program)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    // Inside double quotes ", `, $ and \ take a backslash; then the string escape doubles every
    // backslash, and % is doubled so it is never read as a field code.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QString> LoginItem::entryText(const QString& program) {
    const auto exec = execArgument(program);
    if (!exec) return std::nullopt;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Velantrix\n"
                          "Exec=%1 %3\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec, QString::fromLatin1(kAppId), QLatin1String(kAtLoginFlag));
}

bool LoginItem::entryEnabled(const QString& entryPath) {
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool inMain = false;
    bool hasMain = false; // a file without the main group is no entry the session starts
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            hasMain = hasMain || inMain;
            continue;
        }
        if (!inMain) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return hasMain;
}

bool LoginItem::write(bool on) const {
    if (!on) return !QFile::exists(path_) || QFile::remove(path_);
    const auto text = entryText(program_);
    if (!text || !QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text->toUtf8());
    return file.commit();
}

void LoginItem::setOn(bool on) {
    const auto problem = write(on) ? std::nullopt : std::optional<QString>(QString::fromUtf8(kRefused));
    if (problem != problem_) {
        problem_ = problem;
        Q_EMIT problemChanged();
    }
    refresh();
}

void LoginItem::refresh() {
    const bool now = entryEnabled(path_);
    if (now == isOn_) return;
    isOn_ = now;
    Q_EMIT isOnChanged(now);
}

} // namespace vx
