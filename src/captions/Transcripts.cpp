#include "LiveCaptioner.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {
using Line = LiveCaptioner::Line;

bool speakersNamed(const std::vector<Line>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const Line& l) { return l.speaker == CaptionSpeaker::others; });
}

QString speakerPrefix(const Line& line) {
    return line.speaker == CaptionSpeaker::others ? QStringLiteral("Others: ")
                                                  : QStringLiteral("Presenter: ");
}

// Lines with trimmed, non-empty texts only.
std::vector<Line> spokenLines(const std::vector<Line>& lines) {
    std::vector<Line> kept;
    for (Line line : lines) {
        line.text = line.text.trimmed();
        if (!line.text.isEmpty()) kept.push_back(std::move(line));
    }
    return kept;
}

void sortByStart(std::vector<Line>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
}
} // namespace

double LiveCaptioner::spokenLength(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    const auto words = text.split(space, Qt::SkipEmptyParts).size();
    return std::clamp(0.42 * double(words), 1.5, 6.0);
}

QString LiveCaptioner::srtTime(double seconds) {
    const double rounded = std::round(seconds * 1000.0);
    const auto ms = rounded > 0 ? qint64(rounded) : qint64(0);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                             ms % 1000);
}

QString LiveCaptioner::textTranscript(const std::vector<Line>& lines) {
    const bool named = speakersNamed(lines);
    QString out;
    for (const Line& line : lines) {
        const auto whole = qint64(line.at);
        out += QString::asprintf("[%02lld:%02lld:%02lld] ", whole / 3600, (whole / 60) % 60, whole % 60);
        if (named) out += speakerPrefix(line);
        out += line.text;
        out += '\n';
    }
    return lines.empty() ? QStringLiteral("\n") : out;
}

QString LiveCaptioner::srtTranscript(const std::vector<Line>& lines, std::optional<double> length) {
    std::vector<Line> kept = spokenLines(lines);
    sortByStart(kept);
    if (kept.empty()) return {};
    const bool named = speakersNamed(kept);
    QStringList blocks;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Line& line = kept[i];
        const double start = std::max(line.at, 0.0);
        const double minimumEnd = start + 0.5;
        double end = line.end && *line.end > minimumEnd ? *line.end : start + spokenLength(line.text);
        if (i + 1 < kept.size()) {
            const double next = kept[i + 1].at;
            if (next >= 0 && next - start > 0.25) end = std::min(end, next - 0.05);
        }
        if (length && start < *length) end = std::min(end, *length);
        end = std::max(end, minimumEnd);
        blocks << QString::number(i + 1) + '\n' + srtTime(start) + QStringLiteral(" --> ") + srtTime(end) +
                      '\n' + (named ? speakerPrefix(line) : QString()) + line.text;
    }
    return blocks.join(QStringLiteral("\n\n")) + '\n';
}

std::vector<LiveCaptioner::Line> LiveCaptioner::captionsForRecording(const std::vector<Line>& lines,
                                                                     double start, double end) {
    const double duration = std::max(end - start, 0.0);
    std::vector<Line> kept;
    for (const Line& line : spokenLines(lines)) {
        const double last = line.end ? *line.end : line.at + spokenLength(line.text);
        if (last < start || line.at > end) continue;
        Line moved = line;
        moved.at = std::max(line.at - start, 0.0);
        if (line.end) moved.end = std::min(duration, std::max(moved.at, *line.end - start));
        kept.push_back(std::move(moved));
    }
    sortByStart(kept);
    return kept;
}

} // namespace vx
