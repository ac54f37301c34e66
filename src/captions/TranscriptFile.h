#pragma once
#include "CaptionLine.h"

#include <QDateTime>
#include "base/DescribedError.h"

#include <QString>
#include <vector>

namespace vx {

class TranscriptError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// Saving what was said: as plain text or as SubRip subtitles.
struct TranscriptFile {
    enum class Format { plainText, subRip };

    // "Velantrix transcript 2025-03-03 at 14.05.txt"
    static QString proposedName(const QDateTime& date);
    // SubRip when the subtitles filter was chosen, or when the name ends in ".srt" in any case.
    static Format chooseFormat(bool subtitlesChosen, const QString& path);
    static QString contents(const std::vector<CaptionLine>& lines, Format format);
    // Writes the transcript as UTF-8 in one piece, replacing what is there only once all of it is
    // written. Throws TranscriptError with the system's description.
    static void write(const QString& path, const std::vector<CaptionLine>& lines, Format format);
    // Writes plain text in `folder` under `name`, or "name 2", "name 3"… when that is taken: never
    // over a file. Gives the path written; throws TranscriptError.
    static QString writeNew(const QString& folder, const QString& name,
                            const std::vector<CaptionLine>& lines);
};

} // namespace vx
