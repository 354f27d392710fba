#pragma once

#include <benchmark/benchmark.h>

/** Adds the two figures every audio benchmark reports, from the seconds of audio
    one iteration processes; Google Benchmark divides them by the CPU time of the
    timed part of the loop:
      cpu_per_audio_s  CPU seconds per second of audio (shown with a unit "s");
      realtime_x       seconds of audio per CPU second, the realtime factor (shown "/s").
*/
inline void reportAudioCost (benchmark::State& state, double audioSecondsPerIteration)
{
    using benchmark::Counter;
    state.counters["cpu_per_audio_s"] = Counter (audioSecondsPerIteration, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["realtime_x"] = Counter (audioSecondsPerIteration, Counter::kIsIterationInvariantRate);
}
