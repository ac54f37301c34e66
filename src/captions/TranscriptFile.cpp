#include "TranscriptFile.h"

#include "LiveCaptioner.h"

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

} // namespace vx
