#pragma once
// What ffprobe and ffmpeg, the tools of the test machine, say about a movie.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace vx::movietest {

inline QJsonObject probe(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_chapters",
                        "-show_format", "-count_packets", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonArray streams(const QJsonObject& probed, const QString& type) {
    QJsonArray out;
    for (const auto& s : probed["streams"].toArray())
        if (s.toObject()["codec_type"].toString() == type) out.append(s);
    return out;
}

// What ffmpeg complains of while it decodes the whole movie: empty when every frame decodes.
inline std::string decodeErrors(const QString& path) {
    QProcess p;
    // Frames pass with their own times: a recording's varying frame rate is no error.
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-fps_mode", "passthrough", "-enc_time_base",
                       "-1", "-f", "null", "-"});
    p.waitForFinished(60000);
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return errors.isEmpty() ? std::string("ffmpeg failed") : errors.toStdString();
    return errors.toStdString();
}

// The loudness of a movie's first sound track, in dB below full scale.
inline double soundLevel(const QString& path) {
    QProcess p;
    p.start("ffmpeg",
            {"-nostats", "-i", path, "-map", "0:a:0", "-af", "astats=metadata=0", "-f", "null", "-"});
    p.waitForFinished(60000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    const auto overall = log.indexOf("Overall");
    const auto m =
        QRegularExpression(R"(RMS level dB: (-?[0-9.]+|-inf))").match(log, overall < 0 ? 0 : overall);
    return m.hasMatch() && m.captured(1) != "-inf" ? m.captured(1).toDouble() : -INFINITY;
}

} // namespace vx::movietest
