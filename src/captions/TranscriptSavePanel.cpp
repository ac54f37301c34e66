#include "TranscriptSavePanel.h"

#include "TranscriptFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace vx {

namespace {

// What the presenter typed, or the name proposed.
QString typedName(QFileDialog* dialog) {
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return edit->text();
    return QFileInfo(dialog->selectedFiles().value(0)).fileName();
}

void write(QFileDialog& dialog, const std::vector<CaptionLine>& lines,
           const TranscriptSavePanel::Outcome& outcome) {
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) return;
    const bool subtitles = TranscriptSavePanel::formatIndex(dialog.selectedNameFilter()) == 1;
    try {
        TranscriptFile::write(path, lines, TranscriptFile::chooseFormat(subtitles, path));
    } catch (const TranscriptError& e) {
        if (outcome.failed)
            outcome.failed(QStringLiteral("Couldn't save the transcript there: ") + e.description());
        return;
    }
    if (outcome.saved) outcome.saved(path);
}

} // namespace

int TranscriptSavePanel::formatIndex(const QString& filter) {
    // The list shows the names without their patterns.
    const QStringList all = formats();
    for (int i = 0; i < all.size(); ++i)
        if (!filter.isEmpty() && all[i].startsWith(filter)) return i;
    return 0;
}

QString TranscriptSavePanel::renamed(const QString& name, int formatIndex) {
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + (formatIndex == 1 ? QStringLiteral(".srt") : QStringLiteral(".txt"));
}

QFileDialog* TranscriptSavePanel::open(std::vector<CaptionLine> lines, const QDateTime& date,
                                       const QString& folder, Outcome outcome) {
    auto* dialog = new QFileDialog(nullptr, title(), folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own panel, so the format switch can rename what is typed.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(formats());
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Format:"));
    dialog->selectFile(TranscriptFile::proposedName(date));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message =
            new QLabel(QStringLiteral("Everything said while live captions were on. It hasn't been "
                                      "saved anywhere else."),
                       dialog);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }

    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->selectFile(renamed(typedName(dialog), formatIndex(filter)));
    });
    // One handler for every answer, so `closed` comes after the file is written.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, lines = std::move(lines), outcome = std::move(outcome)](int result) {
                         if (result == QDialog::Accepted) write(*dialog, lines, outcome);
                         if (outcome.closed) outcome.closed();
                     });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace vx
