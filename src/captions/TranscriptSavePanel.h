#pragma once
#include "CaptionLine.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class QFileDialog;

namespace vx {

// The save panel of a transcript: proposes a dated name in the given folder, switches the name's
// extension with the chosen format and writes the file. It does not block: the panel
// returns at once and the outcome arrives later on the main thread.
class TranscriptSavePanel {
public:
    struct Outcome {
        // Called with the written file.
        std::function<void(const QString& path)> saved;
        // Called with the status-line text when the file could not be written.
        std::function<void(const QString& message)> failed;
        // Called once the panel has closed, after the answer was handled.
        std::function<void()> closed;
    };

    // Opens the panel for these lines in `folder`; it deletes itself when closed.
    static QFileDialog* open(std::vector<CaptionLine> lines, const QDateTime& date, const QString& folder,
                             Outcome outcome);

    static QString title() { return QStringLiteral("Save the transcript"); }
    static QStringList formats() {
        return {QStringLiteral("Plain text (.txt) (*.txt)"), QStringLiteral("Subtitles (.srt) (*.srt)")};
    }
    // 0 for plain text, 1 for subtitles, from a filter as the panel names it.
    static int formatIndex(const QString& filter);
    // The name with its extension replaced by the format's: "txt" or "srt".
    static QString renamed(const QString& name, int formatIndex);
};

} // namespace vx
