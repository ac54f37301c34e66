#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "captions/LiveCaptioner.h"
#include "model/StageSettings.h"
#include "platform/Platform.h"
#include "telemetry/Telemetry.h"

#include <QDateTime>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class StageView;

// Live captions in the stage model: one caption session from switching captions on until they go
// off, possibly several captioner runs within it (a restart ends a run), all lines kept on the
// session's clock; the status line when captions fail; transcripts offered for saving. Main thread
// only.
class CaptionControl {
public:
    using Line = LiveCaptioner::Line;

    // What captions need of the model.
    class Host : public virtual StageHost {
    public:
        virtual bool captionsRunning() const = 0;
        virtual void setCaptionsRunning(bool running) = 0;
        // The status line's fix button, set after the message.
        virtual void offerFix(const QString& label, const QString& target) = 0;
        virtual const std::optional<QDateTime>& recordingSince() const = 0;
        // The running recording keeps these lines, already timed to it, for its subtitles.
        virtual void keepRecordingCaptions(std::vector<LiveCaptioner::Line> lines) = 0;

    protected:
        ~Host() = default;
    };

    // Offers lines for saving, dated, and ends once the presenter has answered; the model's default
    // runs the transcript save panel.
    using TranscriptOffer = std::function<QCoro::Task<>(std::vector<Line> lines, QDateTime date)>;
    // What a session leaves to offer for saving.
    struct Transcript {
        std::vector<Line> lines;
        QDateTime date;
    };

    CaptionControl(Host& host, const Platform& platform, StageSettings& settings, LiveCaptioner& captioner);
    ~CaptionControl();

    // Starts, ends or restarts the session as the settings now ask (called whenever they apply).
    void update();
    // Ends the current run, keeps its lines and starts the next with the current settings.
    void restart();
    void setLanguage(const QString& language);
    // Offers everything said in this session so far.
    void saveTranscript();

    // The captioner's reports.
    void showLiveCaption(const QString& text);
    // Captions could not start or had to stop: the status line, with the models folder as the fix
    // when a speech model is what is missing.
    void failed(const std::exception& error);
    // Ends the session: keeps its lines, hands a running recording its share of them, clears the
    // stage's caption, switches captions off and may offer the transcript.
    void stopped();
    void othersUnheard(const std::exception& error);
    // Before the program quits: ends the session as `stopped` does, but captions stay switched on
    // for the next launch and no session starts any more. Gives what to offer for saving: none when
    // transcripts are not kept or nothing was said.
    std::optional<Transcript> finish();

    // What was said in the session under way between `start` and now, timed from `start`; none
    // while captions are off.
    std::vector<Line> recordingLines(const QDateTime& start) const;

    TranscriptOffer offerTranscript;

    const std::vector<Line>& earlierCaptions() const { return earlier_; }
    double captionOffset() const { return offset_; }
    bool othersInUse() const { return othersInUse_; }
    // This session's lines so far: the ended runs', then the current run's, on the session's clock.
    std::vector<Line> joinedLines(std::vector<Line> currentRun) const;

    static QString othersUnheardMessage(const QString& description, bool screenRecordingAllowed);

private:
    QCoro::Task<> startRun(bool others, bool first);
    double secondsSinceBegan() const;
    std::vector<Line> recordingShare(const std::vector<Line>& joined, const QDateTime& start) const;
    // Stops the captioner, hands a running recording its share and clears the stage's caption;
    // gives the session's lines.
    std::vector<Line> endSession();
    std::optional<Transcript> kept(std::vector<Line> lines) const;

    Host& host_;
    Platform platform_;
    StageSettings& settings_;
    LiveCaptioner& captioner_;
    std::vector<Line> earlier_;
    double offset_ = 0;
    QDateTime began_;
    bool othersInUse_ = false;
    bool finished_ = false; // the program quits
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
