#pragma once
#include "base/Lifetime.h"
#include "CallAudio.h"
#include "CaptionError.h"
#include "CaptionLine.h"
#include "CaptionRouter.h"
#include "QueueGate.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vx {

// Turns what is said into caption lines on this computer: always the presenter's microphone and,
// when asked, the others in the call. One recognition request runs at a time (a hearing); the
// router decides whose sound feeds it. Main thread only; callbacks out run on the main thread.
class LiveCaptioner {
public:
    using Line = CaptionLine;
    using Speaker = CaptionSpeaker;
    using ErrorHandler = std::function<void(const std::exception&)>;

    explicit LiveCaptioner(const Platform& platform);
    ~LiveCaptioner();
    LiveCaptioner(const LiveCaptioner&) = delete;
    LiveCaptioner& operator=(const LiveCaptioner&) = delete;

    // The words to show now; the empty text clears the caption.
    std::function<void(const QString&)> onText;
    // Captions stopped because of this error.
    ErrorHandler onFailure;
    // The others in the call can no longer be captioned; captions go on for the presenter.
    ErrorHandler onOthersUnheard;

    // `microphoneID` empty: the default microphone; `language` empty: this computer's language.
    // Returns once captions run, or quietly when a stop or a later start overtook it. Throws
    // CaptionError or the sound server's AudioInputError.
    QCoro::Task<> start(QString microphoneID, QString language, bool others);
    // Ends captions and returns the lines, with what the running hearings had recognised.
    std::vector<Line> stop();
    std::vector<Line> linesSoFar() const;

    bool running() const { return running_; }
    const std::vector<Line>& lines() const { return lines_; }

    // The installed languages as (identifier, name) pairs, sorted by name; read once.
    std::vector<std::pair<QString, QString>> onDeviceLanguages();
    // Where speech models are installed: the fix offered when a model is missing.
    QUrl dictationSettingsURL() const;

    // Transcripts and caption timing.
    static double spokenLength(const QString& text);
    static QString srtTime(double seconds);
    static QString textTranscript(const std::vector<Line>& lines);
    static QString srtTranscript(const std::vector<Line>& lines, std::optional<double> length);
    static std::vector<Line> captionsForRecording(const std::vector<Line>& lines, double start, double end);

private:
    struct Hearing {
        std::unique_ptr<SpeechTask> task;
        Line line;
        std::shared_ptr<SpeechRequest> request;
        double replayed = 0; // seconds of held sound replayed into the request
    };

    // Runs on the captions queue.
    std::shared_ptr<AudioStream> openMicrophone(const QString& id, int attempt, Lifetime::Token alive);
    void beginHearing(std::shared_ptr<SpeechRequest> request, int number, Speaker speaker, double replayed,
                      int attempt);
    void nextHearing(int number);
    void takeResult(const SpeechUpdate& update, int number);
    void insertLine(Line line);
    void showText(const QString& text);
    void startMeetingAudio();
    QCoro::Task<> startCall(std::shared_ptr<CallAudio> audio);
    void stopMeetingAudio();
    void voiceHeard(bool speech);
    void meetingStopped(const std::shared_ptr<CallAudio>& audio, std::exception_ptr error);
    void microphoneStopped(int attempt, std::exception_ptr error);
    void fail(const ErrorHandler& handler, std::exception_ptr error);
    double sinceBegan() const;

    Platform platform_;
    std::vector<Line> lines_;
    bool running_ = false;
    double began_ = 0;
    std::shared_ptr<LocaleRecognizer> recognizer_;
    int attempt_ = 0;
    std::map<int, Hearing> hearings_;
    int current_ = 0;
    double currentStart_ = 0;
    int silenceNumber_ = 0;
    int quickFailures_ = 0;
    int quickOthersFailures_ = 0;
    Timer restartTimer_;
    std::optional<std::vector<std::pair<QString, QString>>> languages_;
    std::shared_ptr<CallAudio> meeting_;
    // Touched on the captions queue only.
    CaptionRouter router_;
    // Main thread: the microphone while captions run.
    std::shared_ptr<AudioStream> microphone_;
    std::unique_ptr<SerialQueue> audioQueue_;
    std::shared_ptr<QueueGate> audioGate_;
    Lifetime lifetime_;
};

} // namespace vx
