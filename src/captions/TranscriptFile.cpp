#include "TranscriptFile.h"

#include "LiveCaptioner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vx {

QString TranscriptFile::proposedName(const QDateTime& date) {
    return QStringLiteral("Velantrix transcript ") + date.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm")) +
           QStringLiteral(".txt");
}

TranscriptFile::Format TranscriptFile::chooseFormat(bool subtitlesChosen, const QString& path) {
    if (subtitlesChosen) return Format::subRip;
    return QFileInfo(path).suffix().compare(QLatin1String("srt"), Qt::CaseInsensitive) == 0
               ? Format::subRip
               : Format::plainText;
}

QString TranscriptFile::contents(const std::vector<CaptionLine>& lines, Format format) {
    return format == Format::subRip ? LiveCaptioner::srtTranscript(lines, std::nullopt)
                                    : LiveCaptioner::textTranscript(lines);
}

void TranscriptFile::write(const QString& path, const std::vector<CaptionLine>& lines, Format format) {
    QSaveFile file(path);
    const QByteArray bytes = contents(lines, format).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TranscriptError(file.errorString());
}

QString TranscriptFile::writeNew(const QString& folder, const QString& name,
                                 const std::vector<CaptionLine>& lines) {
    const QFileInfo named(name);
    const QByteArray bytes = contents(lines, Format::plainText).toUtf8();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            n == 1 ? name
                   : QStringLiteral("%1 %2.%3").arg(named.completeBaseName()).arg(n).arg(named.suffix());
        QFile file(QDir(folder).filePath(candidate));
        // Created here or not at all, so a file that appears meanwhile is not replaced either.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            throw TranscriptError(file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.remove();
            throw TranscriptError(reason);
        }
        return file.fileName();
    }
    throw TranscriptError(QStringLiteral("Every name for it is taken."));
}

} // namespace vx
