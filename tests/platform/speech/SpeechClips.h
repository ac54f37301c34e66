#pragma once
// Real read speech from Debian's pocketsphinx-testdata, and a driver that feeds it to a
// recogniser the way the captioner does: in 100 ms pieces, a new request after each final line.
#include "platform/SpeechRecognizer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <time.h>

namespace vx::clips {

inline const QString kFolder = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox");

struct Clip {
    QString name;
    std::vector<float> samples; // 16 kHz mono
    QStringList words;          // the transcription
    double seconds() const { return double(samples.size()) / 16000.0; }
};

// Lower case, punctuation dropped, "mr" read as "mister".
inline QStringList words(const QString& text) {
    QString t = text.toLower();
    t.replace(QRegularExpression(QStringLiteral("[^a-z' ]")), QStringLiteral(" "));
    QStringList out = t.split(' ', Qt::SkipEmptyParts);
    for (QString& w : out)
        if (w == "mr") w = QStringLiteral("mister");
    return out;
}

// Word-level edit distance.
inline int wordErrors(const QStringList& ref, const QStringList& hyp) {
    std::vector<int> prev(std::size_t(hyp.size()) + 1), cur(prev.size());
    for (std::size_t j = 0; j < prev.size(); ++j)
        prev[j] = int(j);
    for (qsizetype i = 1; i <= ref.size(); ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= hyp.size(); ++j)
            cur[std::size_t(j)] = std::min({prev[std::size_t(j)] + 1, cur[std::size_t(j - 1)] + 1,
                                            prev[std::size_t(j - 1)] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev.back();
}

inline std::vector<float> readWav(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    const qsizetype at = data.indexOf("data");
    if (at < 0) return {};
    std::vector<float> out;
    for (qsizetype i = at + 8; i + 1 < data.size(); i += 2)
        out.push_back(float(qint16(quint8(data[i]) | (quint8(data[i + 1]) << 8))) / 32768.0f);
    return out;
}

inline std::vector<Clip> load() {
    std::vector<Clip> clips;
    QFile t(kFolder + "/transcription");
    if (!t.open(QIODevice::ReadOnly)) return clips;
    static const QRegularExpression line(QStringLiteral("<s>(.*)</s> \\((.*)\\)"));
    for (const QString& row : QString::fromUtf8(t.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const auto m = line.match(row);
        if (!m.hasMatch()) continue;
        Clip c{m.captured(2), readWav(kFolder + "/" + m.captured(2) + ".wav"), words(m.captured(1))};
        if (!c.samples.empty()) clips.push_back(std::move(c));
    }
    return clips;
}

// The level in dB of each 30 ms of a clip.
constexpr std::size_t kLevelSpan = 480;
inline std::vector<double> levels(const std::vector<float>& s) {
    std::vector<double> levels;
    for (std::size_t at = 0; at + kLevelSpan <= s.size(); at += kLevelSpan) {
        double e = 0;
        for (std::size_t i = at; i < at + kLevelSpan; ++i)
            e += double(s[i]) * s[i];
        levels.push_back(10 * std::log10(e / kLevelSpan + 1e-12));
    }
    return levels;
}

// Where the first word of a clip begins: the first 30 ms that is within 15 dB of the loudest (the
// clips' noise before the first word is within 30 dB).
inline double speechStart(const std::vector<float>& s) {
    const std::vector<double> l = levels(s);
    const double loudest = *std::max_element(l.begin(), l.end());
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] > loudest - 15) return double(i * kLevelSpan) / 16000.0;
    return 0;
}

// Where the last word of a clip ends: the last 30 ms that is within 35 dB of the loudest.
inline double speechEnd(const std::vector<float>& s) {
    const std::vector<double> l = levels(s);
    const double loudest = *std::max_element(l.begin(), l.end());
    for (std::size_t i = l.size(); i-- > 0;)
        if (l[i] > loudest - 35) return double((i + 1) * kLevelSpan) / 16000.0;
    return 0;
}

struct Heard {
    QStringList finals;
    std::vector<double> finalAt; // seconds of sound fed when each final came
    // Where each final's first word begins, in seconds of the whole sound, as the recogniser timed it.
    std::vector<std::optional<double>> finalFrom;
    int partials = 0;
    double busySeconds = 0; // wall time spent feeding
    double cpuSeconds = 0;  // processor time of the whole process meanwhile
};

inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Feeds `samples` and then `silence` seconds of silence, each 100 ms piece once the recogniser
// has taken the one before, and ends the sound. At each of `rotations` (seconds of sound fed) the
// request is replaced as the captioner rotates it: its sound ends and the next piece goes to a new
// request at once, while the old one may still be decoding its last words.
inline Heard hear(LocaleRecognizer& recognizer, const std::vector<float>& samples, double silence,
                  std::vector<double> rotations = {}) {
    struct Shared {
        std::mutex mutex;
        Heard heard;
        std::atomic<std::size_t> fed{0};
    } shared;
    struct Hearing {
        double soundStart = 0; // where in the whole sound its request's sound begins
        std::shared_ptr<SpeechRequest> request = std::make_shared<SpeechRequest>();
        std::shared_ptr<std::atomic<bool>> over = std::make_shared<std::atomic<bool>>(false);
        std::unique_ptr<SpeechTask> task;
    };
    std::vector<float> all = samples;
    all.resize(all.size() + std::size_t(silence * 16000), 0.0f);
    std::vector<Hearing> hearings;
    auto startHearing = [&](std::size_t at) {
        Hearing h;
        h.soundStart = double(at) / 16000.0;
        h.task = recognizer.recognize(
            h.request, [&shared, over = h.over, start = h.soundStart](const SpeechUpdate& u) {
                std::lock_guard lock(shared.mutex);
                if (!u.final && !u.error) {
                    ++shared.heard.partials;
                    return;
                }
                if (!u.text.isEmpty()) {
                    shared.heard.finals << u.text;
                    shared.heard.finalAt.push_back(double(shared.fed) / 16000.0);
                    shared.heard.finalFrom.push_back(u.wordsFrom ? std::optional(start + *u.wordsFrom)
                                                                 : std::nullopt);
                }
                *over = true;
            });
        if (!hearings.empty()) hearings.back().request->endAudio();
        hearings.push_back(std::move(h));
    };
    const auto began = std::chrono::steady_clock::now();
    const double cpuBegan = processCpuSeconds();
    startHearing(0);
    auto rotation = rotations.begin();
    for (std::size_t at = 0; at < all.size(); at += 1600) {
        const bool rotate = rotation != rotations.end() && double(at) / 16000.0 >= *rotation;
        if (rotate) ++rotation;
        if (rotate || *hearings.back().over) startHearing(at);
        AudioChunk c;
        c.sampleRate = 16000;
        c.channels = 1;
        c.samples.assign(all.begin() + std::ptrdiff_t(at),
                         all.begin() + std::ptrdiff_t(std::min(at + 1600, all.size())));
        shared.fed = at + c.samples.size();
        const Hearing& h = hearings.back();
        h.request->append(c);
        while (h.request->waiting() > 0 && !*h.over)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hearings.back().request->endAudio();
    for (const Hearing& h : hearings)
        while (!*h.over)
            std::this_thread::yield();
    shared.heard.busySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    shared.heard.cpuSeconds = processCpuSeconds() - cpuBegan;
    return shared.heard;
}

} // namespace vx::clips
