/*
 * Runs the same stereo signals through StereoBiquad and through one JUCE IIR filter per channel,
 * and checks that every output sample has the same bits. A run is a list of stretches, and each
 * stretch writes new values into the shared coefficient object before its samples are processed in
 * blocks. Both filters carry their state across block and stretch boundaries, so a case can test
 * decaying state, odd block sizes and coefficient switches. Every case is run twice, with
 * denormals on and with denormals turned off.
 */
#include "dsp/StereoBiquad.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using Makers = juce::dsp::IIR::ArrayCoefficients<double>;
using Coefficients = juce::dsp::IIR::Coefficients<double>;

/** One stretch of a run: these coefficients for this many samples, in blocks of blockSize. */
struct Stretch
{
    std::array<double, 6> coefficients;
    int numSamples;
    int blockSize;
};

/** Runs the signal through StereoBiquad and through two juce::dsp::IIR::Filter<double>
    (one per channel, sharing the coefficients, as the processor's ProcessorDuplicator
    does) and returns the index of the first sample that differs in its bits, or -1. */
long firstDifference (testsignals::Signal left, testsignals::Signal right, const std::vector<Stretch>& stretches)
{
    StereoBiquad ours;
    // These high-pass values only give the shared object a valid start; the first stretch
    // overwrites them before any sample is processed.
    Coefficients::Ptr shared = new Coefficients (Makers::makeHighPass (96000.0, 20000.0, 0.7));
    juce::dsp::IIR::Filter<double> juceLeft (shared), juceRight (shared);
    juceLeft.reset();
    juceRight.reset();

    // The arguments are taken by value, so StereoBiquad works in place on its own copies, and the
    // JUCE filters work in place on these second copies.
    auto expectedLeft = left, expectedRight = right;
    size_t done = 0;

    for (const auto& stretch : stretches)
    {
        *shared = stretch.coefficients;

        // The loop stops when the stretch is used up or the signal ends, so stretches longer than
        // the signal are cut short.
        for (int offset = 0; offset < stretch.numSamples && done < left.size(); offset += stretch.blockSize)
        {
            // n is the smallest of the block size, what is left of the stretch and what is left of
            // the signal; for 700 samples in blocks of 97 that gives seven blocks of 97 and then
            // one of 21.
            const auto n = std::min ({ static_cast<size_t> (stretch.blockSize),
                                       static_cast<size_t> (stretch.numSamples - offset),
                                       left.size() - done });
            ours.process (*shared, left.data() + done, right.data() + done, n);

            double* channels[] = { expectedLeft.data() + done, expectedRight.data() + done };
            // Each JUCE filter gets a single-channel view of this block, so each channel keeps its
            // own filter state while both read the same coefficients.
            juce::dsp::AudioBlock<double> block (channels, 2, n);
            auto leftBlock = block.getSingleChannelBlock (0), rightBlock = block.getSingleChannelBlock (1);
            juceLeft.process (juce::dsp::ProcessContextReplacing<double> (leftBlock));
            juceRight.process (juce::dsp::ProcessContextReplacing<double> (rightBlock));
            done += n;
        }
    }

    // Only the samples processed so far are compared, and the index returned counts both channels
    // together.
    for (size_t i = 0; i < done; ++i)
        if (! testsignals::sameSample (left[i], expectedLeft[i]) || ! testsignals::sameSample (right[i], expectedRight[i]))
            return static_cast<long> (i);

    return -1;
}

TEST (StereoBiquad, GivesTheSamplesOfJucesIirFilterBitForBit)
{
    constexpr double rate = 96000.0;
    const auto boost = Makers::makePeakFilter (rate, 1400.0, 0.6, 4.0);
    const auto flat = Makers::makePeakFilter (rate, 1400.0, 0.6, 1.0);           // b0 exactly 1: passes unchanged
    const auto flatInexact = Makers::makePeakFilter (rate, 2100.0, 0.6, 1.0);    // b0 one step off 1
    const auto flatHigh = Makers::makePeakFilter (rate, 30000.0, 0.6, 1.0);      // a1 positive
    const auto flatShelf = Makers::makeHighShelf (rate, 1400.0, 0.6, 1.0);
    const auto cutShelf = Makers::makeLowShelf (rate, 300.0, 2.0, 0.25);
    // These checks make sure the "flat" cases keep meaning what their names say: one case has a
    // first raw coefficient of exactly 1, and another misses it.
    ASSERT_EQ (Coefficients (flat).getRawCoefficients()[0], 1.0);
    ASSERT_NE (Coefficients (flatInexact).getRawCoefficients()[0], 1.0);

    auto noise = testsignals::noise (4000, 0.8, 21);
    auto sine = testsignals::sine (440.0, rate, 4000, 0.5);

    // Zeros of both signs, silence, subnormals, overflowing products and non-finite
    // samples: the places where an unchanged pass could part from the filter.
    auto awkward = noise;
    // Indices 100 to 399 become zeros, with a negative zero at every multiple of three (102, 105,
    // and so on).
    for (size_t i = 100; i < 400; ++i)
        awkward[i] = (i % 3 == 0) ? -0.0 : 0.0;
    auto subnormals = noise;
    // Both values lie below the smallest normal double, so they are subnormal.
    subnormals[600] = 1.0e-310;
    subnormals[1700] = -3.0e-320;
    awkward[1000] = std::numeric_limits<double>::infinity();
    awkward[2100] = std::numeric_limits<double>::quiet_NaN();
    // This value is close to the largest double, so a gain above 1 makes the product overflow to
    // infinity.
    awkward[3000] = 1.7e308;
    auto negativeZeros = testsignals::constant (4000, -0.0);

    struct Case
    {
        const char* name;
        const testsignals::Signal* left;
        const testsignals::Signal* right;
        std::vector<Stretch> stretches;
    };

    const Case cases[] = {
        { "boost", &noise, &sine, { { boost, 4000, 512 } } },
        { "flat from reset", &noise, &sine, { { flat, 4000, 256 } } },
        { "flat after a boost, state decaying", &noise, &sine, { { boost, 1000, 512 }, { flat, 3000, 512 } } },
        { "flat after a cut shelf, odd blocks", &sine, &noise, { { cutShelf, 700, 97 }, { flatShelf, 3300, 33 } } },
        { "flat, b0 below 1", &noise, &sine, { { flatInexact, 4000, 512 } } },
        { "flat, a1 positive, signed zeros", &awkward, &negativeZeros, { { flatHigh, 4000, 64 } } },
        { "flat, signed zeros and non-finite samples", &awkward, &negativeZeros, { { flat, 4000, 64 } } },
        { "flat shelf, non-finite samples, then a boost", &negativeZeros, &awkward, { { flatShelf, 2500, 128 }, { boost, 1500, 100 } } },
        { "single samples", &noise, &awkward, { { flat, 50, 1 }, { boost, 50, 1 }, { flat, 3900, 1 } } },
        { "flat, subnormals", &sine, &subnormals, { { flat, 4000, 256 } } },
    };

    // Denormals off (as while processing) read and write subnormals as zeros.
    for (bool denormalsOff : { false, true })
    {
        // The optional keeps ScopedNoDenormals in force only during the pass where denormalsOff is
        // true, and it is released when that iteration ends.
        std::optional<juce::ScopedNoDenormals> noDenormals;

        if (denormalsOff)
            noDenormals.emplace();

        for (const auto& c : cases)
            EXPECT_EQ (firstDifference (*c.left, *c.right, c.stretches), -1) << c.name << (denormalsOff ? ", denormals off" : "");
    }
}
} // namespace
