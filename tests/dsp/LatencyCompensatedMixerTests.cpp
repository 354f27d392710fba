#include "dsp/LatencyCompensatedMixer.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace
{
using JuceMixer = juce::dsp::DryWetMixer<double>;

/** What happens to both mixers before a block: a new mix, a new latency, a reset. */
struct BlockEvent
{
    int block;
    std::function<void (JuceMixer&)> onJuces;
    std::function<void (LatencyCompensatedMixer&)> onOurs;
};

template <typename Call>
BlockEvent atBlock (int block, Call call)
{
    return { block, call, call };
}

struct MixerRun
{
    const char* name;
    int maximumLatency;
    double latency;
    std::vector<int> blockSizes; // cycled
    int maximumBlockSize;
    std::vector<BlockEvent> events;
    int pushPieces = 1; // a block's dry samples pushed in this many calls
};

/** Runs the same dry and wet stereo signals through ours and JUCE's mixer block by
    block and returns the index of the first sample that differs, or -1. */
long firstDifference (const MixerRun& run, const testsignals::Signal& dryLeft, const testsignals::Signal& dryRight,
                      const testsignals::Signal& wetLeft, const testsignals::Signal& wetRight)
{
    JuceMixer juces (run.maximumLatency);
    LatencyCompensatedMixer ours (run.maximumLatency);
    const juce::dsp::ProcessSpec spec { 48000.0, static_cast<juce::uint32> (run.maximumBlockSize), 2 };

    juces.prepare (spec);
    juces.setWetLatency (run.latency);
    ours.prepare (spec);
    ours.setWetLatency (run.latency);

    juce::AudioBuffer<double> dry (2, run.maximumBlockSize), a (2, run.maximumBlockSize), b (2, run.maximumBlockSize);
    const auto total = static_cast<long> (dryLeft.size());
    long done = 0;

    for (int block = 0; done < total; ++block)
    {
        for (const auto& event : run.events)
        {
            if (event.block == block)
            {
                event.onJuces (juces);
                event.onOurs (ours);
            }
        }

        const auto size = run.blockSizes[static_cast<size_t> (block) % run.blockSizes.size()];
        const auto n = static_cast<int> (std::min<long> (size, total - done));

        for (int i = 0; i < n; ++i)
        {
            const auto at = static_cast<size_t> (done + i);
            dry.setSample (0, i, dryLeft[at]);
            dry.setSample (1, i, dryRight[at]);
            a.setSample (0, i, wetLeft[at]);
            a.setSample (1, i, wetRight[at]);
        }
        b.makeCopyOf (a, true);

        const juce::dsp::AudioBlock<const double> dryBlock (dry.getArrayOfReadPointers(), 2, static_cast<size_t> (n));
        const auto piece = static_cast<size_t> (std::max (1, (n + run.pushPieces - 1) / run.pushPieces));

        for (size_t start = 0; start < static_cast<size_t> (n); start += piece)
        {
            const auto part = dryBlock.getSubBlock (start, std::min (piece, static_cast<size_t> (n) - start));
            juces.pushDrySamples (part);
            ours.pushDrySamples (part);
        }

        juces.mixWetSamples (juce::dsp::AudioBlock<double> (a.getArrayOfWritePointers(), 2, static_cast<size_t> (n)));
        ours.mixWetSamples (juce::dsp::AudioBlock<double> (b.getArrayOfWritePointers(), 2, static_cast<size_t> (n)));

        for (int ch = 0; ch < 2; ++ch)
            if (const auto at = testsignals::firstDifferentSample (a.getReadPointer (ch), b.getReadPointer (ch), n); at >= 0)
                return done + at;

        done += n;
    }

    return -1;
}

/** Noise with the samples that the fast paths must tell apart: silence, negative
    zeros, subnormals and huge numbers, then (from `lateStart` on, since a NaN stays
    in the all-pass until a reset) infinities and NaN. */
testsignals::Signal awkwardSignal (unsigned seed, int numSamples, int lateStart)
{
    auto signal = testsignals::noise (numSamples, 0.8, seed);
    const auto put = [&] (int at, double value) { if (at < numSamples) signal[static_cast<size_t> (at)] = value; };

    for (int i = 300; i < 420; ++i)
        put (i, 0.0);
    for (int i = 700; i < 705; ++i)
        put (i, -0.0);
    put (900, -0.0);
    put (1100, 1.0e-310);
    put (1101, -1.0e-310);
    put (1150, -2.0e-309);
    put (1300, 3.0e-320);
    put (1500, 0x1p1023);
    put (1700, -0x1.fffp1022);
    // The all-pass subtracts samples two apart: these two overflow the difference.
    put (lateStart, 1.0e308);
    put (lateStart + 2, -1.0e308);
    put (lateStart + 400, std::numeric_limits<double>::infinity());
    put (lateStart + 800, std::numeric_limits<double>::quiet_NaN());
    return signal;
}

TEST (LatencyCompensatedMixer, GivesTheSamplesOfJucesDryWetMixerBitForBit)
{
    constexpr int length = 9000;
    constexpr int late = 5000;
    const auto dryLeft = awkwardSignal (21, length, late);
    const auto dryRight = awkwardSignal (22, length, late + 150);
    auto wetLeft = testsignals::noise (length, 0.6, 23);
    wetLeft[800] = -0.0;
    wetLeft[4700] = std::numeric_limits<double>::infinity();
    // Fully dry, -1 times a gain of 0 adds a negative zero: the right channel's output
    // is then the delayed dry sample itself, down to the sign of a zero.
    const auto wetRight = testsignals::constant (length, -1.0);

    const auto setMix = [] (double mix) { return [mix] (auto& mixer) { mixer.setWetMixProportion (mix); }; };
    const auto setLatency = [] (double latency) { return [latency] (auto& mixer) { mixer.setWetLatency (latency); }; };
    const auto reset = [] (auto& mixer) { mixer.reset(); };

    // The bypass crossfade toggles between fully wet and fully dry; the loop's mix
    // takes any value. Resets after the late non-finite samples show the recovery.
    const std::vector<BlockEvent> crossfades { atBlock (0, setMix (1.0)), atBlock (3, setMix (0.0)), atBlock (4, setMix (1.0)),
                                               atBlock (9, setMix (0.25)), atBlock (11, reset), atBlock (15, reset),
                                               atBlock (16, setMix (0.0)), atBlock (18, reset), atBlock (24, reset) };
    const std::vector<BlockEvent> dryOnly { atBlock (0, setMix (0.0)), atBlock (0, reset), atBlock (11, reset),
                                            atBlock (15, reset), atBlock (18, reset), atBlock (24, reset) };
    auto withLatencyChanges = crossfades;

    for (auto [block, latency] : { std::pair { 5, 3.0 }, { 7, 48.5 }, { 13, 0.0 }, { 14, 49.0 } })
        withLatencyChanges.push_back (atBlock (block, setLatency (latency)));

    const std::array<std::pair<const char*, const std::vector<BlockEvent>*>, 3> schedules {
        { { "crossfades", &crossfades }, { "dry only", &dryOnly }, { "latency changes", &withLatencyChanges } }
    };

    const std::vector<MixerRun> runs {
        { "oversampler's latency, host-sized blocks", 49, 49.0, { 512 }, 512, {} },
        { "oversampler's latency, varied blocks", 49, 49.0, { 1, 7, 64, 300, 0, 512, 129 }, 512, {} },
        { "oversampler off", 49, 0.0, { 256, 100 }, 256, {} },
        { "no latency to make up", 0, 0.0, { 512, 31 }, 512, {} },
        { "one sample", 1, 1.0, { 200, 3 }, 256, {} },
        { "fractional, interpolated", 16, 7.3, { 96, 250 }, 256, {} },
        { "fractional below one sample", 8, 0.4, { 128 }, 128, {} },
        { "beyond the maximum, clamped", 2, 9.0, { 500, 12 }, 512, {} },
        { "dry pushed in pieces", 49, 49.0, { 512, 200 }, 512, {}, 5 },
    };

    for (bool denormalsOff : { false, true })
    {
        std::optional<juce::ScopedNoDenormals> noDenormals;

        if (denormalsOff)
            noDenormals.emplace();

        for (auto run : runs)
        {
            for (const auto& [scheduleName, schedule] : schedules)
            {
                run.events = *schedule;
                EXPECT_EQ (firstDifference (run, dryLeft, dryRight, wetLeft, wetRight), -1)
                    << run.name << ", " << scheduleName << (denormalsOff ? ", denormals off" : "");
            }
        }
    }
}

TEST (LatencyCompensatedMixer, DelaysTheDryPathByTheWetLatency)
{
    // Fully dry after the ramp: the output is the input, exactly 49 samples late.
    LatencyCompensatedMixer mixer (49);
    mixer.prepare ({ 48000.0, 256, 2 });
    mixer.setWetLatency (49.0);
    mixer.setWetMixProportion (0.0);
    mixer.reset();

    const auto input = testsignals::noise (1024, 0.5, 3);
    testsignals::Signal output;

    for (size_t start = 0; start < input.size(); start += 256)
    {
        juce::AudioBuffer<double> dry (2, 256), wet (2, 256);

        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                dry.setSample (ch, i, input[start + static_cast<size_t> (i)]);

        wet.clear();
        mixer.pushDrySamples (juce::dsp::AudioBlock<const double> (dry));
        mixer.mixWetSamples (juce::dsp::AudioBlock<double> (wet));
        output.insert (output.end(), wet.getReadPointer (1), wet.getReadPointer (1) + 256);
    }

    EXPECT_EQ (testsignals::maxDifferenceDelayed (input, output, 49), 0.0);
    EXPECT_EQ (testsignals::peak (output, 0, 49), 0.0);
}
} // namespace
