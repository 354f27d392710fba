/*
 * Tests how the processor handles blocks, through a PreparedProcessor fixture: the bypass
 * parameter's delayed dry path and its crossfade, single against double precision, block size,
 * zero-length and oversize blocks, heap allocation during processing, low host rates and an
 * unprepared processor. Most tests render the same input twice with one thing changed and compare
 * the outputs sample by sample. This works only because each render builds a fresh fixture and
 * sets its parameters the same way before prepare, so the two runs differ in nothing else.
 */
#include "helpers/AudioTestSignals.h"
#include "helpers/PreparedProcessor.h"
#include "helpers/RealtimeMonitor.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
/** Settings that shape the sound everywhere on the road without driving the dynamics. */
void shapeTheSound (PreparedProcessor& fixture)
{
    fixture.set ("dynMix", 0.0f);
    fixture.set ("width", 0.7f);
    fixture.set ("pan", 0.3f);
    fixture.set ("hpFreq", 80.0f);
    fixture.set ("lpFreq", 9000.0f);
    fixture.set ("eqPeakDB", 4.0f);
    fixture.set ("eqTiltDB", -3.0f);
    fixture.set ("outputDB", -2.0f);
}

// Compares only up to the shorter length, so a signal that stops early is not caught here; two
// empty signals give 0.
double maxDifference (const Signal& a, const Signal& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

// A host rate and the delay, in samples, that the bypassed path must show at that rate.
struct DelayCase
{
    double sampleRate;
    int delay;
};

// Lets GoogleTest name a failing case by its rate alone.
void PrintTo (const DelayCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class BypassParameterPath : public ::testing::TestWithParam<DelayCase> {};
} // namespace

// "filterAndDynByp" on: the section's dry path, delayed exactly as the section delays.
TEST_P (BypassParameterPath, OutputIsTheInputDelayedByTheLatency)
{
    PreparedProcessor fixture;
    // Set before prepare, so the switch is already on at the first sample and no crossfade is
    // rendered.
    fixture.set ("filterAndDynByp", 1.0f);
    // A 500 Hz low-pass would change noise a great deal, so an exact match below can only come
    // from the dry path.
    fixture.set ("lpFreq", 500.0f); // the section would change the signal audibly
    fixture.prepare (GetParam().sampleRate, 128);
    // 49 samples at 44.1 and 48 kHz and 0 at 96 kHz, the same latencies the chain reports by rate.
    ASSERT_EQ (fixture.processor->getLatencySamples(), GetParam().delay);

    const auto left = noise (2000, 0.5, 1);
    const auto right = noise (2000, 0.5, 2);
    const auto out = fixture.runStereo (left, right);

    // Exactly zero: the dry path must hand back the input bit for bit, only shifted.
    EXPECT_EQ (maxDifferenceDelayed (left, out[0], GetParam().delay), 0.0);
    EXPECT_EQ (maxDifferenceDelayed (right, out[1], GetParam().delay), 0.0);
    // At 96 kHz the delay is 0, so this range is empty.
    EXPECT_EQ (peak (out[0], 0, GetParam().delay), 0.0); // silence before the delay has passed
}

INSTANTIATE_TEST_SUITE_P (HostRates, BypassParameterPath,
                          ::testing::Values (DelayCase { 44100.0, 49 }, DelayCase { 48000.0, 49 }, DelayCase { 96000.0, 0 }));

TEST (BlockRoad, BypassSwitchCrossfadesOver50Milliseconds)
{
    constexpr double rate = 48000.0;
    // 4800 samples is 0.1 s at 48 kHz, or ten of the 480-sample blocks.
    constexpr int switchAt = 4800;
    constexpr int fadeLength = 2400; // 0.05 s
    PreparedProcessor fixture;
    fixture.set ("dynMix", 0.0f);
    // The 5 kHz tone lies far above a 200 Hz low-pass, so it is strong only in the dry signal.
    fixture.set ("lpFreq", 200.0f); // the processed signal loses the 5 kHz tone
    fixture.prepare (rate, 480);

    const auto input = sine (5000.0, rate, 12000);
    auto before = fixture.runStereo (Signal (input.begin(), input.begin() + switchAt), Signal (input.begin(), input.begin() + switchAt));
    // The switch falls between two runs, so the fade starts on the first sample of the second run.
    fixture.set ("filterAndDynByp", 1.0f);
    auto after = fixture.runStereo (Signal (input.begin() + switchAt, input.end()), Signal (input.begin() + switchAt, input.end()));

    // Only the left channel is checked; both channels carry the same input.
    Signal output (before[0]);
    output.insert (output.end(), after[0].begin(), after[0].end());

    // The 960 samples (20 ms) just before the switch, where the tone must still be cut by more
    // than 40 dB.
    EXPECT_LT (gainAtDB (input, output, 5000.0, rate, switchAt - 960, switchAt), -40.0);
    // Halfway through the fade, half of the dry signal.
    EXPECT_NEAR (gainAtDB (input, output, 5000.0, rate, switchAt + fadeLength / 2 - 48, switchAt + fadeLength / 2 + 48), -6.0, 0.5);
    // After the fade, exactly the dry signal.
    EXPECT_EQ (maxDifferenceDelayed (input, output, 49, switchAt + fadeLength), 0.0);
    // 48 samples before the fade's end the output must still differ, so the fade can be no shorter
    // than 50 ms.
    EXPECT_GT (maxDifferenceDelayed (input, output, 49, switchAt + fadeLength - 48), 1e-3);
}

TEST (BlockRoad, SingleAndDoublePrecisionBlocksAgree)
{
    auto render = [] (bool singlePrecision)
    {
        PreparedProcessor fixture;
        shapeTheSound (fixture);
        fixture.prepare (44100.0, 256);
        // The third argument of run picks single precision when true, so render (false) is the
        // double-precision reference.
        return fixture.run ({ noise (4410, 0.5, 3), noise (4410, 0.5, 4) }, 256, singlePrecision);
    };

    const auto doubles = render (false);
    const auto floats = render (true);

    for (size_t channel : { size_t { 0 }, size_t { 1 } })
    {
        ASSERT_TRUE (allFinite (doubles[channel]));
        // Checks that real signal comes through, so an output that is silent in both precisions
        // cannot pass the comparison.
        EXPECT_GT (peak (doubles[channel]), 0.05);
        // A tolerance of 1e-6 allows for float rounding along the chain but not for a difference
        // in processing.
        EXPECT_LT (maxDifference (doubles[channel], floats[channel]), 1e-6);
    }
}

TEST (BlockRoad, BlockSizeDoesNotChangeTheOutput)
{
    auto render = [] (int blockSize)
    {
        PreparedProcessor fixture;
        shapeTheSound (fixture);
        fixture.prepare (48000.0, 512);
        return fixture.runStereo (noise (6000, 0.5, 5), noise (6000, 0.5, 6), blockSize);
    };

    // The reference uses the prepared size of 512 samples.
    const auto reference = render (512);

    // The equaliser's biquads flush states within 1e-8 to zero after every block, so tiny
    // blocks differ far below audibility (-120 dB), never more.
    for (int blockSize : { 1, 37, 64, 500 })
    {
        const auto out = render (blockSize);
        EXPECT_LT (maxDifference (reference[0], out[0]), 1e-6) << "block size " << blockSize;
        EXPECT_LT (maxDifference (reference[1], out[1]), 1e-6) << "block size " << blockSize;
    }
}

TEST (BlockRoad, ZeroLengthBlockChangesNothing)
{
    auto render = [] (bool withEmptyBlock)
    {
        PreparedProcessor fixture;
        shapeTheSound (fixture);
        fixture.prepare (48000.0, 256);
        auto first = fixture.runStereo (noise (256, 0.5, 7), noise (256, 0.5, 8));

        if (withEmptyBlock)
        {
            // A buffer with the fixture's channel count and no samples.
            juce::AudioBuffer<double> empty (fixture.bufferChannels(), 0);
            juce::MidiBuffer midi;
            fixture.processor->processBlock (empty, midi);
        }

        return fixture.runStereo (noise (256, 0.5, 9), noise (256, 0.5, 10));
    };

    const auto plain = render (false);
    const auto interrupted = render (true);
    // Exact equality: an empty block must not advance or reset any state.
    EXPECT_EQ (maxDifference (plain[0], interrupted[0]), 0.0);
    EXPECT_EQ (maxDifference (plain[1], interrupted[1]), 0.0);
}

// A host that sends more samples than it announced: processed in prepared-size pieces,
// exactly as if it had sent them in blocks of that size.
TEST (BlockRoad, OversizeBlockIsProcessedInPreparedPieces)
{
    for (bool singlePrecision : { false, true })
    {
        auto render = [singlePrecision] (int blockSize)
        {
            PreparedProcessor fixture;
            shapeTheSound (fixture);
            fixture.prepare (48000.0, 64);
            return fixture.run ({ noise (3000, 0.5, 11), noise (3000, 0.5, 12) }, blockSize, singlePrecision);
        };

        const auto inPieces = render (64);
        // 3000 samples against a prepared size of 64 gives 46 full pieces and one of 56.
        const auto oversize = render (3000);
        ASSERT_TRUE (allFinite (oversize[0]));
        EXPECT_EQ (maxDifference (inPieces[0], oversize[0]), 0.0) << "single precision " << singlePrecision;
        EXPECT_EQ (maxDifference (inPieces[1], oversize[1]), 0.0) << "single precision " << singlePrecision;
    }
}

TEST (BlockRoad, ProcessingAllocatesNothing)
{
    {
        // A control run that proves the monitor sees allocations at all; without it the zero
        // counts below would prove nothing.
        RealtimeMonitor::Counts control; // the monitor does see a heap block and an AudioBuffer
        {
            const RealtimeMonitor::Scope armed (control);
            std::vector<double> heap (100);
            juce::AudioBuffer<double> buffer (2, 100);
        }
        // At least two: one for the vector and one for the AudioBuffer.
        ASSERT_GE (control.allocations, 2);
    }

    for (bool singlePrecision : { false, true })
    {
        PreparedProcessor fixture;
        shapeTheSound (fixture);
        fixture.prepare (48000.0, 256);

        // Allocated before the monitor is armed; the blocks inside refer to this memory and are
        // cut to each size.
        juce::AudioBuffer<float> floatBuffer (fixture.bufferChannels(), 1024);
        juce::AudioBuffer<double> doubleBuffer (fixture.bufferChannels(), 1024);
        juce::MidiBuffer midi;

        auto process = [&] (int numSamples)
        {
            // Parameters move too, so the ramps and the coefficient updates run.
            fixture.set ("eqPeakDB", static_cast<float> (numSamples % 7));
            fixture.set ("lpFreq", 2000.0f + static_cast<float> (numSamples));
            // Even sample counts set the polarity on and odd ones set it off, so it flips at the
            // 1-sample block.
            fixture.set ("polarity", numSamples % 2 == 0 ? 1.0f : 0.0f);

            RealtimeMonitor::Counts seen;
            {
                const RealtimeMonitor::Scope armed (seen);
                if (singlePrecision)
                {
                    juce::AudioBuffer<float> block (floatBuffer.getArrayOfWritePointers(), floatBuffer.getNumChannels(), numSamples);
                    fixture.processor->processBlock (block, midi);
                    // The bypassed path is held to the same rule as processing.
                    fixture.processor->processBlockBypassed (block, midi);
                }
                else
                {
                    juce::AudioBuffer<double> block (doubleBuffer.getArrayOfWritePointers(), doubleBuffer.getNumChannels(), numSamples);
                    fixture.processor->processBlock (block, midi);
                    fixture.processor->processBlockBypassed (block, midi);
                }
            }
            return seen.allocations;
        };

        // Includes an empty block and one of 1024 samples, four times the prepared 256, which goes
        // through the oversize path.
        for (int numSamples : { 256, 100, 0, 1, 1024 }) // the last one longer than prepared
            EXPECT_EQ (process (numSamples), 0) << numSamples << " samples, single precision " << singlePrecision;
    }
}

// Below 20 kHz the default 20 kHz low-pass and the equaliser's frequencies lie above the
// processing Nyquist; they are held below it, so the output stays finite and unchanged in level.
TEST (BlockRoad, LowHostRatesStayFinite)
{
    for (double rate : { 16000.0, 8000.0 })
    {
        PreparedProcessor fixture;
        fixture.set ("dynMix", 0.0f);
        fixture.set ("eqFreq", 20000.0f);
        fixture.set ("eqTiltDB", -18.0f);
        fixture.set ("eqPeakDB", 6.0f);
        fixture.prepare (rate, 256);

        // Three seconds, so the last 1000 samples are well past any settling.
        const auto numSamples = static_cast<int> (rate * 3.0);
        const auto input = sine (500.0, rate, numSamples);
        const auto out = fixture.runStereo (input, input);

        EXPECT_TRUE (allFinite (out[0])) << rate;
        EXPECT_TRUE (allFinite (out[1])) << rate;
        // Both bounds matter: a filter at or above Nyquist would blow the level up or cut the 500
        // Hz tone away.
        EXPECT_LT (peak (out[0], numSamples - 1000), 4.0) << rate;
        EXPECT_GT (peak (out[0], numSamples - 1000), 0.1) << rate;
    }
}

TEST (BlockRoad, UnpreparedProcessorPassesAudioUnchanged)
{
    PreparedProcessor fixture; // never prepared
    // Set directly because prepare is never called.
    fixture.preparedBlockSize = 128;
    const auto left = noise (256, 0.5, 13);
    const auto out = fixture.runStereo (left, left);
    // The whole vector must match the input exactly.
    EXPECT_EQ (out[0], left);
}
