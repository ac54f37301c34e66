// Live captions on the built-in recogniser, one benchmark per clip of real read speech: the
// real-time factor (processor time spent recognising / length of the sound; goal below 0.5; the
// wall-clock factor is printed beside it) and the delay from the end of the phrase to its final
// caption (goal within 1.5 s), each with its ratio to the goal.
// Run on two cores: taskset -c 0,1 build/bench/captions/captions_bench
#include "SpeechClips.h"
#include "platform/speech/LinuxSpeechRecognizer.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace vx {
namespace {

constexpr double kRealTimeGoal = 0.5;
constexpr double kDelayGoal = 1.5;
constexpr double kSilenceAfter = 2.0; // the speaker stops; the recogniser must notice

LocaleRecognizer& english() {
    static LinuxSpeechRecognizer speech(QStringLiteral("/nonexistent"));
    static auto recognizer = [] {
        auto r = speech.recognizer(QStringLiteral("en-US"));
        clips::hear(*r, std::vector<float>(16000, 0.0f), 0); // loads a decoder, as a running session has
        return r;
    }();
    return *recognizer;
}

void recognise(benchmark::State& state, const clips::Clip& clip) {
    clips::Heard heard;
    for (auto _ : state)
        heard = clips::hear(english(), clip.samples, kSilenceAfter);
    const double sound = clip.seconds() + kSilenceAfter;
    const double rtf = heard.cpuSeconds / sound;
    const double wallRtf = heard.busySeconds / sound;
    // Live, the final comes once the piece that ends the phrase has arrived and been recognised.
    const double finalAt = heard.finalAt.empty() ? sound : heard.finalAt.back();
    const double delay = finalAt - clips::speechEnd(clip.samples) + wallRtf * 0.1;
    state.counters["real_time_factor"] = rtf;
    state.counters["rtf_to_goal"] = rtf / kRealTimeGoal;
    state.counters["wall_real_time_factor"] = wallRtf;
    state.counters["final_delay_s"] = delay;
    state.counters["delay_to_goal"] = delay / kDelayGoal;
    std::printf(
        "%s: real-time factor %.2f (%.2f of the goal; %.2f by the wall clock), final caption %.2f s after "
        "the phrase (%.2f of the goal)\n",
        qPrintable(clip.name), rtf, rtf / kRealTimeGoal, wallRtf, delay, delay / kDelayGoal);
}

} // namespace
} // namespace vx

int main(int argc, char** argv) {
    const auto clips = vx::clips::load();
    if (clips.empty()) {
        std::fprintf(stderr, "captions_bench: install pocketsphinx-testdata\n");
        return 1;
    }
    vx::english();
    for (const auto& clip : clips)
        benchmark::RegisterBenchmark(qPrintable(clip.name.section('-', -1)),
                                     [&clip](benchmark::State& s) { vx::recognise(s, clip); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
