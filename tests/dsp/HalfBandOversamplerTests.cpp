/*
 * Checks the half-band oversampler sample for sample against juce::dsp::Oversampling built with
 * the same equiripple filter, and checks that both report the same latency. The helper feeds both
 * with identical stereo blocks and bends the upsampled signal between up and down, so any
 * difference in either filter reaches the output. Sizes, resets and vector widths change from call
 * to call.
 */
#include "dsp/HalfBandOversampler.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Runs the same stereo signal through ours and juce::dsp::Oversampling in blocks of
    the given sizes (cycled), with a bend between up and down so that the down filter
    sees content of its own, and returns the index of the first differing sample or -1. */
long firstDifference (const testsignals::Signal& left,
                      const testsignals::Signal& right,
                      std::initializer_list<int> blockSizes,
                      int maximumBlockSize,
                      long resetAt = -1,
                      size_t lanes = 8)
{
    // Set the vector width before prepare, so the width under test is the one in use when
    // processing starts.
    HalfBandOversampler ours;
    ours.limitVectorWidth (lanes);
    // Two channels, one stage (factor 2), the equiripple half-band filter, maximum quality and
    // integer latency.
    juce::dsp::Oversampling<double> juces (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true);
    ours.prepare (maximumBlockSize);
    juces.initProcessing (static_cast<size_t> (maximumBlockSize));

    juce::AudioBuffer<double> a (2, maximumBlockSize), b (2, maximumBlockSize);
    const std::vector<int> sizes (blockSizes);
    long done = 0;
    const auto total = static_cast<long> (left.size());

    for (size_t next = 0; done < total; ++next)
    {
        // Block sizes repeat in order; the last block is cut down to what is left, and a size of 0
        // gives an empty block.
        const auto n = static_cast<int> (std::min<long> (sizes[next % sizes.size()], total - done));

        // A reset happens only when a block starts exactly at resetAt, so that offset must fall on
        // a block boundary.
        if (done == resetAt)
        {
            ours.reset();
            juces.reset();
        }

        for (int i = 0; i < n; ++i)
        {
            a.setSample (0, i, left[static_cast<size_t> (done + i)]);
            a.setSample (1, i, right[static_cast<size_t> (done + i)]);
        }
        // b starts as an exact copy of a, so both oversamplers receive identical input for the
        // block.
        b.makeCopyOf (a, true);

        juce::dsp::AudioBlock<double> blockA (a.getArrayOfWritePointers(), 2, static_cast<size_t> (n));
        juce::dsp::AudioBlock<double> blockB (b.getArrayOfWritePointers(), 2, static_cast<size_t> (n));

        for (auto [block, isOurs] : { std::pair { &blockA, true }, std::pair { &blockB, false } })
        {
            auto up = isOurs ? ours.processSamplesUp (*block) : juces.processSamplesUp (*block);

            // An upsampled block that is not twice as long counts as a failure at the block's
            // start.
            if (up.getNumSamples() != static_cast<size_t> (2 * n))
                return done;

            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample (static_cast<int> (ch), static_cast<int> (i), std::tanh (1.5 * up.getSample (static_cast<int> (ch), static_cast<int> (i))));

            if (isOurs)
                ours.processSamplesDown (*block);
            else
                juces.processSamplesDown (*block);
        }

        for (int ch = 0; ch < 2; ++ch)
            if (const auto at = testsignals::firstDifferentSample (a.getReadPointer (ch), b.getReadPointer (ch), n); at >= 0)
                return done + at;

        done += n;
    }

    return -1;
}

TEST (HalfBandOversampler, GivesTheSamplesOfJucesEquirippleOversamplerBitForBit)
{
    const auto left = testsignals::noise (6000, 0.9, 11);
    const auto right = testsignals::sine (1000.0, 48000.0, 6000, 0.7);

    // On every vector width the CPU runs: block sizes around the lane and chunk
    // widths, single samples, empty blocks, and a reset in the middle that both must
    // forget their history at.
    for (size_t lanes : { 8u, 4u, 2u })
    {
        // The limit returns the width it actually granted; widths the CPU cannot run are skipped.
        if (HalfBandOversampler().limitVectorWidth (lanes) != lanes)
            continue;

        EXPECT_EQ (firstDifference (left, right, { 512 }, 512, -1, lanes), -1) << lanes;
        EXPECT_EQ (firstDifference (left, right, { 1, 15, 16, 17, 0, 3, 64, 100 }, 128, -1, lanes), -1) << lanes;
        EXPECT_EQ (firstDifference (left, right, { 33, 7, 512, 250 }, 512, 4096, lanes), -1) << lanes;
    }
}

TEST (HalfBandOversampler, CarriesNonFiniteSamplesLikeJuces)
{
    auto left = testsignals::noise (3000, 0.5, 5);
    auto right = testsignals::noise (3000, 0.5, 6);
    left[700] = std::numeric_limits<double>::infinity();
    right[1900] = std::numeric_limits<double>::quiet_NaN();
    // An infinity, a NaN and a huge finite value on separate samples, so that each spreads through
    // the filters on its own.
    left[2500] = 1.0e300;

    EXPECT_EQ (firstDifference (left, right, { 256, 37 }, 256), -1);
}

TEST (HalfBandOversampler, ReportsJucesLatency)
{
    HalfBandOversampler ours;
    juce::dsp::Oversampling<double> juces (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true);
    EXPECT_EQ (ours.getLatencyInSamples(), juces.getLatencyInSamples());
    // 49 is the delay that the host bypass and FX-loop tests line their output up against.
    EXPECT_EQ (ours.getLatencyInSamples(), 49.0);
}
} // namespace
