// The dynamics engine alone, at 96 kHz (the processing rate of a 48 kHz session),
// so that its cost can be followed apart from the oversampler and the filters:
// the block path (vector lanes) beside the straightforward per-sample form it
// must match. Run:
//     build/benchmarks/quenfoldBenchmarks --benchmark_filter=DynamicsEngine
// and read the counters cpu_per_audio_s and ns_per_stereo_sample.

#include "AudioCost.h"
#include "dsp/MultibandDynamics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr double processingRate = 96000.0;
constexpr int processingBlock = 1024;

/** Reproducible noise around -10 dBFS: every stage at the default threshold works. */
std::vector<double> testNoise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-0.5, 0.5);
    std::vector<double> noise (length);

    for (auto& x : noise)
        x = uniform (random);

    return noise;
}

//==============================================================================
enum class Setting
{
    defaults,
    oneBandNegatorsOff
};

/** The engine with the settings the block feed gives it from the parameter defaults. */
void applySetting (MultibandDynamics& engine, Setting setting)
{
    for (auto& band : engine.bands)
        band.setThresholds (-80.0, -18.0, -12.6);

    engine.setCrossovers (setting == Setting::defaults ? 100.0 : 20.0, setting == Setting::defaults ? 1400.0 : 20000.0);
}

MultibandDynamics::SampleControls controlsFor (Setting setting)
{
    return { 0.0, setting == Setting::defaults ? 0.4 : 0.0, 0.0, 1.0 };
}

template <bool blockPath>
void engine (benchmark::State& state)
{
    const auto setting = static_cast<Setting> (state.range (0));
    MultibandDynamics dynamics;
    dynamics.prepare ({ processingRate, static_cast<juce::uint32> (processingBlock), 2 });
    applySetting (dynamics, setting);

    const auto inputLeft = testNoise (processingBlock, 1);
    const auto inputRight = testNoise (processingBlock, 2);
    std::vector<double> left, right;
    const std::vector<MultibandDynamics::SampleControls> controls (processingBlock, controlsFor (setting));

    for (auto _ : state)
    {
        state.PauseTiming();
        left = inputLeft;
        right = inputRight;
        state.ResumeTiming();

        if constexpr (blockPath)
            dynamics.processBlock (left.data(), right.data(), controls.data(), processingBlock);
        else
            dynamics.processBlockPerSample (left.data(), right.data(), controls.data(), processingBlock);

        benchmark::DoNotOptimize (left.data());
    }

    state.SetLabel (blockPath ? DynamicsLanes::getName (dynamics.getLanes().getTarget()) : "per sample");
    reportAudioCost (state, processingBlock / processingRate);
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        processingBlock * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DynamicsEngineBlockPath (benchmark::State& state) { engine<true> (state); }
void DynamicsEnginePerSample (benchmark::State& state) { engine<false> (state); }

} // namespace

BENCHMARK (DynamicsEngineBlockPath)->ArgName ("oneBandNegatorsOff")->Arg (0)->Arg (1);
BENCHMARK (DynamicsEnginePerSample)->ArgName ("oneBandNegatorsOff")->Arg (0)->Arg (1);
