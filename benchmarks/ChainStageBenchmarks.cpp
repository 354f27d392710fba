// The chain's stages around the dynamics engine, each alone, on stereo noise from a
// 48 kHz session in 512-sample blocks (the section runs at 96 kHz): the 2x
// oversampling round trip beside JUCE's own oversampler that it must match, and the
// six equaliser bands flat (the defaults) and boosted. Run:
//     build/benchmarks/quenfoldBenchmarks --benchmark_filter=ChainStage
// and read cpu_per_audio_s (CPU seconds per second of host-rate audio).

#include "AudioCost.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/StereoBiquad.h"
#include "dsp/StereoStateVariableFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace
{
// The stages run at twice this rate on twice this many samples, as after 2x upsampling; costs are
// counted per 512 / 48000 ≈ 0.0107 s of host audio.
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

// A fixed seed of 7 gives every benchmark and every run the same samples, uniform in [-0.5, 0.5)
// on both channels, so the timings compare like for like.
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

// Drives either oversampler through the same processSamplesUp and processSamplesDown calls; the
// down call writes the host-rate result back into the buffer.
template <typename Oversampler>
void roundTrip (benchmark::State& state, Oversampler& oversampler)
{
    const auto input = stereoNoise (hostBlock);
    juce::AudioBuffer<double> buffer (2, hostBlock);

    for (auto _ : state)
    {
        // Restoring the noise keeps every iteration on the same input instead of its own output;
        // the copy is timed along with the stages.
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
    // The settings are two channels, one 2x stage, a half-band equiripple FIR, maximum quality and
    // integer latency: the JUCE round trip the custom one is compared against.
    juce::dsp::Oversampling<double> oversampler (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing (hostBlock);
    roundTrip (state, oversampler);
}

/** The six equaliser bands at 96 kHz: peak, shelf and bell at the default frequencies,
    flat (gain factor 1) or boosted. */
void ChainStageEqualiserBands (benchmark::State& state)
{
    const bool boosted = state.range (0) != 0;
    // A gain factor of 1 makes each peak and shelf flat, while 2 boosts them by about 6 dB, so the
    // pair of runs shows whether the coefficient values change the cost.
    const auto gain = boosted ? 2.0 : 1.0;
    using Makers = juce::dsp::IIR::ArrayCoefficients<double>;
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    // Band j uses coefficients[j % 3], so bands 0 to 2 and 3 to 5 each repeat peak, high shelf and
    // bell, as the equaliser does before and after the dynamics; all are made at 2 * 48000 = 96
    // kHz.
    const std::array<Coefficients, 3> coefficients {
        Coefficients (Makers::makePeakFilter (2 * hostRate, 1400.0, 0.6, gain)),
        Coefficients (Makers::makeHighShelf (2 * hostRate, 1400.0, 0.6, gain)),
        Coefficients (Makers::makePeakFilter (2 * hostRate, 700.0, 0.6, gain)),
    };
    // Each band keeps its own state across iterations, while the coefficients are shared.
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

    // The cost is divided by host-rate seconds, 512 / 48000, although 1024 samples were filtered,
    // so the figure adds directly to the oversampling round trip's.
    reportAudioCost (state, hostBlock / hostRate);
}
} // namespace

BENCHMARK (ChainStageOversamplingRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainStageJuceOversamplingRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainStageEqualiserBands)->ArgName ("boosted")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

namespace
{
/** The high-pass and low-pass filters at their defaults (20 Hz and 20 kHz, Q 0.7) at 96 kHz. */
template <bool stereoLanes>
void filters (benchmark::State& state)
{
    juce::dsp::StateVariableTPTFilter<double> highPass, lowPass;
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPass.setCutoffFrequency (20.0);
    lowPass.setCutoffFrequency (20000.0);
    highPass.setResonance (0.7);
    lowPass.setResonance (0.7);
    // Prepared for 96 kHz, 1024-sample blocks and two channels; the JUCE filters keep one state
    // per channel.
    highPass.prepare ({ 2 * hostRate, 2 * hostBlock, 2 });
    lowPass.prepare ({ 2 * hostRate, 2 * hostBlock, 2 });
    StereoStateVariableFilter highPassState, lowPassState;

    const auto input = stereoNoise (2 * hostBlock);
    juce::AudioBuffer<double> buffer (2, 2 * hostBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        // Chosen at compile time: one template serves both the stereo-lane form and JUCE's
        // per-channel calls, on the same settings and the same noise.
        if constexpr (stereoLanes)
        {
            // The lane filters take their settings from the JUCE filters at each timed block, so
            // that call counts in the cost.
            highPassState.follow (highPass, 2 * hostRate);
            lowPassState.follow (lowPass, 2 * hostRate);

            for (int i = 0; i < 2 * hostBlock; ++i)
            {
                // High-pass then low-pass on both channels at once, in the same order as the JUCE
                // branch.
                const auto y = lowPassState.processSample (highPassState.processSample (StereoStateVariableFilter::Stereo { left[i], right[i] }));
                left[i] = y[0];
                right[i] = y[1];
            }
        }
        else
        {
            for (int i = 0; i < 2 * hostBlock; ++i)
            {
                left[i] = lowPass.processSample (0, highPass.processSample (0, left[i]));
                right[i] = lowPass.processSample (1, highPass.processSample (1, right[i]));
            }
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioCost (state, hostBlock / hostRate);
}

void ChainStageFilters (benchmark::State& state) { filters<true> (state); }
void ChainStageJuceFilters (benchmark::State& state) { filters<false> (state); }
} // namespace

BENCHMARK (ChainStageFilters)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainStageJuceFilters)->Unit (benchmark::kMicrosecond);
