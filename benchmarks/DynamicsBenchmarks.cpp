// CPU seconds per second of audio for the whole processBlock and for the dynamics
// engine alone, the block path (vector lanes) beside the straightforward
// per-sample form it must match. Run:
//     build/benchmarks/quenfoldBenchmarks --benchmark_filter=Dynamics\|ProcessBlock
// and read the counter cpu_per_audio_s.

#include "dsp/MultibandDynamics.h"
#include "processor/ChannelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr double processingRate = 2.0 * hostRate;
constexpr int hostBlock = 512;
constexpr int processingBlock = 2 * hostBlock;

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

void reportAudioTime (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["cpu_per_audio_s"] = benchmark::Counter (
        audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    reportAudioTime (state, processingBlock / processingRate);
}

void DynamicsEngineBlockPath (benchmark::State& state) { engine<true> (state); }
void DynamicsEnginePerSample (benchmark::State& state) { engine<false> (state); }

//==============================================================================
void setParameter (ChannelAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ProcessBlock (benchmark::State& state)
{
    const auto setting = static_cast<Setting> (state.range (0));
    ChannelAudioProcessor processor;

    if (setting == Setting::oneBandNegatorsOff)
    {
        setParameter (processor, "dynCrossover1", 20.0f);
        setParameter (processor, "dynCrossover2", 20000.0f);
        setParameter (processor, "dynNegMix", 0.0f);
    }

    processor.setRateAndBufferSizeDetails (hostRate, hostBlock);
    processor.prepareToPlay (hostRate, hostBlock);

    const auto noiseLeft = testNoise (hostBlock, 1);
    const auto noiseRight = testNoise (hostBlock, 2);
    juce::AudioBuffer<double> buffer (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        buffer.clear();
        buffer.copyFrom (0, 0, noiseLeft.data(), hostBlock);
        buffer.copyFrom (1, 0, noiseRight.data(), hostBlock);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioTime (state, hostBlock / hostRate);
}
} // namespace

BENCHMARK (ProcessBlock)->ArgName ("oneBandNegatorsOff")->Arg (0)->Arg (1);
BENCHMARK (DynamicsEngineBlockPath)->ArgName ("oneBandNegatorsOff")->Arg (0)->Arg (1);
BENCHMARK (DynamicsEnginePerSample)->ArgName ("oneBandNegatorsOff")->Arg (0)->Arg (1);
