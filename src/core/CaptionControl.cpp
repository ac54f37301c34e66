#include "core/CaptionControl.h"

#include "base/Async.h"
#include "base/DescribedError.h"
#include "stage/StageView.h"

namespace vx {

namespace {

QString describe(const std::exception& e) {
    if (const auto* d = dynamic_cast<const DescribedError*>(&e)) return d->description();
    return QString::fromUtf8(e.what());
}

// Trimmed, ending in one full stop.
QString sentence(const QString& description) {
    QString text = description.trimmed();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

std::optional<CaptionError::Code> captionCode(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CaptionError*>(&e)) return c->code();
    return std::nullopt;
}

std::vector<CaptionLine> movedBy(std::vector<CaptionLine> lines, double offset) {
    for (CaptionLine& line : lines) {
        line.at += offset;
        if (line.end) *line.end += offset;
    }
    return lines;
}

const QString kFixLabel = QStringLiteral("Open Speech Models Folder");

} // namespace

CaptionControl::CaptionControl(Host& host, const Platform& platform, StageSettings& settings,
                               LiveCaptioner& captioner)
    : host_(host), platform_(platform), settings_(settings), captioner_(captioner),
      began_(platform.clock->wallNow()) {}

CaptionControl::~CaptionControl() = default;

double CaptionControl::secondsSinceBegan() const {
    return double(began_.msecsTo(platform_.clock->wallNow())) / 1000.0;
}

std::vector<CaptionControl::Line> CaptionControl::joinedLines(std::vector<Line> currentRun) const {
    std::vector<Line> joined = earlier_;
    for (Line& line : movedBy(std::move(currentRun), offset_))
        joined.push_back(std::move(line));
    return joined;
}

std::vector<CaptionControl::Line> CaptionControl::recordingShare(const std::vector<Line>& joined,
                                                                 const QDateTime& start) const {
    const double from = double(began_.msecsTo(start)) / 1000.0;
    return LiveCaptioner::captionsForRecording(joined, from, secondsSinceBegan());
}

// --- the session ---------------------------------------------------------------------------------

void CaptionControl::update() {
    if (finished_) return;
    const bool on = settings_.liveCaptionsOn();
    if (on && !host_.captionsRunning()) {
        host_.count(Telemetry::Feature::liveCaptions);
        host_.setCaptionsRunning(true);
        earlier_.clear();
        offset_ = 0;
        began_ = platform_.clock->wallNow();
        othersInUse_ = settings_.captionOthers();
        spawn(startRun(othersInUse_, true), "start live captions");
    } else if (!on && host_.captionsRunning()) {
        stopped();
    } else if (on && settings_.captionOthers() != othersInUse_) {
        restart();
    }
}

// A session's first run checks the switch again once started; a failed restart ends the session.
QCoro::Task<> CaptionControl::startRun(bool others, bool first) {
    const auto alive = lifetime_.token();
    try {
        co_await captioner_.start(settings_.microphoneID(), settings_.captionLanguage(), others);
    } catch (const std::exception& e) {
        if (!alive) co_return;
        if (first) {
            failed(e);
            host_.setCaptionsRunning(false);
            settings_.setLiveCaptionsOn(false);
        } else {
            host_.setErrorMessage(describe(e));
            stopped();
        }
        co_return;
    }
    if (!alive || !first) co_return;
    if (!settings_.liveCaptionsOn() || finished_) {
        captioner_.stop();
        host_.setCaptionsRunning(false);
    }
}

void CaptionControl::restart() {
    for (Line& line : movedBy(captioner_.stop(), offset_))
        earlier_.push_back(std::move(line));
    offset_ = secondsSinceBegan();
    othersInUse_ = settings_.captionOthers();
    spawn(startRun(othersInUse_, false), "restart live captions");
}

void CaptionControl::setLanguage(const QString& language) {
    if (language == settings_.captionLanguage()) return;
    settings_.setCaptionLanguage(language);
    if (host_.captionsRunning()) restart();
}

std::vector<CaptionControl::Line> CaptionControl::endSession() {
    host_.setCaptionsRunning(false);
    const std::vector<Line> joined = joinedLines(captioner_.stop());
    if (const auto& since = host_.recordingSince())
        host_.keepRecordingCaptions(recordingShare(joined, *since));
    if (StageView* view = host_.stageView()) view->setLiveCaption(QString());
    return joined;
}

std::optional<CaptionControl::Transcript> CaptionControl::kept(std::vector<Line> lines) const {
    if (!settings_.keepTranscript() || lines.empty()) return std::nullopt;
    return Transcript{std::move(lines), platform_.clock->wallNow()};
}

void CaptionControl::stopped() {
    if (!host_.captionsRunning()) return;
    std::vector<Line> joined = endSession();
    if (settings_.liveCaptionsOn()) settings_.setLiveCaptionsOn(false);
    if (auto transcript = kept(std::move(joined)); transcript && offerTranscript) {
        const auto alive = lifetime_.token();
        onMain([this, alive, transcript = std::move(*transcript)] {
            if (alive) spawn(offerTranscript(transcript.lines, transcript.date), "transcript");
        });
    }
}

std::optional<CaptionControl::Transcript> CaptionControl::finish() {
    finished_ = true;
    if (!host_.captionsRunning()) return std::nullopt;
    return kept(endSession());
}

std::vector<CaptionControl::Line> CaptionControl::recordingLines(const QDateTime& start) const {
    if (!host_.captionsRunning()) return {};
    return recordingShare(joinedLines(captioner_.linesSoFar()), start);
}

void CaptionControl::saveTranscript() {
    const std::vector<Line> lines = joinedLines(captioner_.linesSoFar());
    if (lines.empty()) {
        host_.setErrorMessage(QStringLiteral("Nothing has been said yet, so there's no transcript to save."));
        return;
    }
    if (offerTranscript) spawn(offerTranscript(lines, platform_.clock->wallNow()), "transcript");
}

// --- the captioner's reports ----------------------------------------------------------------------

void CaptionControl::showLiveCaption(const QString& text) {
    if (StageView* view = host_.stageView()) view->setLiveCaption(text);
}

void CaptionControl::failed(const std::exception& error) {
    const std::optional<CaptionError::Code> code = captionCode(error);
    // A model that can't be loaded explains itself; every other failure says captions stopped.
    if (code == CaptionError::Code::dictationOff)
        host_.setErrorMessage(describe(error));
    else
        host_.setErrorMessage(QStringLiteral("Live captions stopped: ") + sentence(describe(error)));
    // The models folder mends only a missing model, not a lost microphone or a refusal.
    if (code == CaptionError::Code::dictationOff || code == CaptionError::Code::notOnDevice)
        host_.offerFix(kFixLabel, captioner_.dictationSettingsURL().toString());
}

QString CaptionControl::othersUnheardMessage(const QString& description, bool screenRecordingAllowed) {
    QString text =
        QStringLiteral("Live captions can't hear the others in the meeting, so only you are captioned: ") +
        sentence(description);
    if (!screenRecordingAllowed)
        text += QStringLiteral(" Velantrix needs to record the screen and the computer's sound, which this "
                               "desktop session doesn't allow.");
    return text;
}

void CaptionControl::othersUnheard(const std::exception& error) {
    const bool allowed = platform_.permissions->screenRecordingAllowed();
    host_.setErrorMessage(othersUnheardMessage(describe(error), allowed));
}

} // namespace vx
