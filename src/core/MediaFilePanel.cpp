#include "core/MediaFilePanel.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QMimeDatabase>

namespace vx {

QCoro::Task<std::optional<QString>> chooseMediaFile(FileChoice choice, QString folder) {
    QStringList globs;
    const QMimeDatabase db;
    for (const QString& type : choice.mimeTypes)
        globs << db.mimeTypeForName(type).globPatterns();
    globs.removeDuplicates();

    // Held by this task, so the panel outlives the wait for its answer.
    const auto panel = std::make_unique<QFileDialog>(nullptr, choice.message, folder);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(QStringLiteral("Media (%1)").arg(globs.join(QLatin1Char(' '))));
    panel->setWindowModality(Qt::ApplicationModal);
    panel->open();
    const int result = co_await qCoro(panel.get(), &QDialog::finished);
    const QStringList files = panel->selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

} // namespace vx
