// The chain's stages around the dynamics engine, each alone, on stereo noise from a
// 48 kHz session in 512-sample blocks (the section runs at 96 kHz): the 2x
// oversampling round trip beside JUCE's own oversampler that it must match, and the
// six equaliser bands flat (the defaults) and boosted. Run:
//     build/benchmarks/quenfoldBenchmarks --benchmark_filter=ChainStage
// and read cpu_per_audio_s (CPU seconds per second of host-rate audio).

#include "AudioCost.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/StereoBiquad.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

juce::AudioBuffer<double> stereoNoise (int numSamples)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (-0.5, 0.5);
    juce::AudioBuffer<double> noise (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (ch, i, uniform (random));

    return noise;
}

template <typename Oversampler>
void roundTrip (benchmark::State& state, Oversampler& oversampler)
{
    const auto input = stereoNoise (hostBlock);
    juce::AudioBuffer<double> buffer (2, hostBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<double> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioCost (state, hostBlock / hostRate);
}

void ChainStageOversamplingRoundTrip (benchmark::State& state)
{
    HalfBandOversampler oversampler;
    oversampler.prepare (hostBlock);
    roundTrip (state, oversampler);
}

void ChainStageJuceOversamplingRoundTrip (benchmark::State& state)
{
    juce::dsp::Oversampling<double> oversampler (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing (hostBlock);
    roundTrip (state, oversampler);
}

/** The six equaliser bands at 96 kHz: peak, shelf and bell at the default frequencies,
    flat (gain factor 1) or boosted. */
void ChainStageEqualiserBands (benchmark::State& state)
{
    const bool boosted = state.range (0) != 0;
    const auto gain = boosted ? 2.0 : 1.0;
    using Makers = juce::dsp::IIR::ArrayCoefficients<double>;
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    const std::array<Coefficients, 3> coefficients {
        Coefficients (Makers::makePeakFilter (2 * hostRate, 1400.0, 0.6, gain)),
        Coefficients (Makers::makeHighShelf (2 * hostRate, 1400.0, 0.6, gain)),
        Coefficients (Makers::makePeakFilter (2 * hostRate, 700.0, 0.6, gain)),
    };
    std::array<StereoBiquad, 6> bands;
    const auto input = stereoNoise (2 * hostBlock);
    juce::AudioBuffer<double> buffer (2, 2 * hostBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);

        for (size_t band = 0; band < bands.size(); ++band)
            bands[band].process (coefficients[band % 3], buffer.getWritePointer (0), buffer.getWritePointer (1), 2 * hostBlock);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioCost (state, hostBlock / hostRate);
}
} // namespace

BENCHMARK (ChainStageOversamplingRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainStageJuceOversamplingRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainStageEqualiserBands)->ArgName ("boosted")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
