#include "platform/desktop/QtFilePanels.h"

#include "base/Async.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <coroutine>
#include <memory>

namespace vx {

namespace {

// Waits for a dialog to close without a nested event loop; the caller resumes from the event loop.
class DialogFinished {
public:
    explicit DialogFinished(QDialog* dialog) : dialog_(dialog) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QObject::connect(dialog_, &QDialog::finished, dialog_, [this, h](int result) {
            result_ = result;
            onMain([h] { h.resume(); });
        });
        dialog_->open();
        dialog_->raise();
        dialog_->activateWindow();
    }
    int await_resume() const { return result_; }

private:
    QDialog* dialog_;
    int result_ = QDialog::Rejected;
};

} // namespace

QCoro::Task<std::optional<QString>> QtFilePanels::chooseSaveLocation(SavePanelRequest request) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, request.title, request.folder);
    // Qt's own panel: the same on every desktop, and it asks before replacing a file.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.extension.isEmpty()) {
        dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(request.typeName, request.extension));
        dialog->setDefaultSuffix(request.extension);
    }
    if (!request.message.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* label = new QLabel(request.message, dialog.get());
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    dialog->selectFile(request.proposedName);
    DialogFinished closing(dialog.get());
    const int result = co_await closing;
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.front().isEmpty()) co_return std::nullopt;
    co_return chosen.front();
}

QCoro::Task<std::optional<int>> QtFilePanels::ask(AlertRequest request) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setText(request.message);
    box->setInformativeText(request.informative);
    QList<QAbstractButton*> buttons;
    for (const QString& label : request.buttons)
        buttons.push_back(box->addButton(label, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    DialogFinished closing(box.get());
    co_await closing;
    const int index = int(buttons.indexOf(box->clickedButton()));
    if (index < 0) co_return std::nullopt;
    co_return index;
}

void QtFilePanels::reveal(QStringList files) {
    if (files.isEmpty()) return;
    QStringList uris;
    for (const QString& file : files)
        uris.push_back(QUrl::fromLocalFile(file).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    const QString folder = QFileInfo(files.front()).absolutePath();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         // No file viewer that selects files: at least open their folder.
                         if (w->isError()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                         w->deleteLater();
                     });
}

QString QtFilePanels::userFolder(UserFolder kind) const {
    const auto location = [kind] {
        switch (kind) {
        case UserFolder::music:
            return QStandardPaths::MusicLocation;
        case UserFolder::pictures:
            return QStandardPaths::PicturesLocation;
        case UserFolder::videos:
            return QStandardPaths::MoviesLocation;
        case UserFolder::documents:
            break;
        }
        return QStandardPaths::DocumentsLocation;
    }();
    // The folder the user named, or the usual one when none is, need not exist.
    const QString folder = QStandardPaths::writableLocation(location);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

} // namespace vx
