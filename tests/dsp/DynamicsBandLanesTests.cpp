// The dynamics engine's AVX-512 link and mix loops (DynamicsBandLanes on the AVX-512
// target) against the per-sample code the other instruction sets run, which is
// processSample's arithmetic: the side chains and the summed band outputs must have the
// same bits, over a table of band counts, links, lane layouts and runs of controls, with
// NaN, infinities and signed zeros in the band signals and the gains.

#include "dsp/DynamicsBandLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using BandSamples = DynamicsBandLanes::BandSamples;
using ControlRun = DynamicsBandLanes::ControlRun;
using LaneMap = DynamicsBandLanes::LaneMap;
using Target = DynamicsLanes::Target;

constexpr int numSamples = DynamicsLanes::maxSamples;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

enum class Layout
{
    everyUnit,      // all four units of each band in lanes, negators included
    negatorsResting, // the parallel negators in the unity columns
    someResting     // the upward stage of band 1 and the serial negator of band 2 rest
};

enum class Controls
{
    constant,       // one run for the whole call
    everySample,    // drive, make-up and mix change every sample; negMix 0 every third
    unevenRuns      // runs of 1 to 20 samples, negMix 0, -0 and 0.7, mix 0 and 1
};

struct Case
{
    std::string name;
    int numBands;
    double stereoLink, bandLink;
    Layout layout;
    Controls controls;
    bool extremes; // NaN, infinities and signed zeros in the band signals and gains
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

/** The lanes as the engine lays them out: band by band, unit by unit, left then right. */
LaneMap makeLaneMap (int numBands, Layout layout)
{
    LaneMap laneOf {};
    int next = 0;

    for (auto& band : laneOf)
        band.fill (DynamicsLanes::unityColumn);

    for (auto b = DynamicsBandLanes::firstBand (numBands); b <= DynamicsBandLanes::lastBand (numBands); ++b)
    {
        for (size_t u = 0; u < 4; ++u)
        {
            const auto rests = (layout == Layout::negatorsResting && u == 3)
                               || (layout == Layout::someResting && ((b == 1 && u == 0) || (b == 2 && u == 2)));

            if (! rests)
            {
                laneOf[b][u] = next;
                next += 2;
            }
        }
    }

    return laneOf;
}

/** A band's gains at a drive and make-up in dB, as DynamicsBand computes them. */
DynamicsBandLanes::BandGains bandGains (double driveDB, double makeupDB)
{
    const auto drive = std::exp (driveDB * quenfold::decibelsToLog);
    return { drive, 1.0 / drive, std::exp (makeupDB * quenfold::decibelsToLog) };
}

std::vector<ControlRun> makeRuns (Controls kind)
{
    std::vector<ControlRun> runs;
    const auto add = [&runs] (int start, int end, double driveDB, double negMix, double makeupDB, double mix) {
        // The bands get slightly different drives to tell them apart.
        runs.push_back ({ start, end, negMix, mix,
                          { bandGains (driveDB, makeupDB), bandGains (driveDB + 1.5, makeupDB - 2.0),
                            bandGains (driveDB - 3.0, makeupDB + 0.5) } });
    };

    switch (kind)
    {
        case Controls::constant:
            add (0, numSamples, 6.0, 0.4, -3.0, 1.0);
            break;
        case Controls::everySample:
            for (int i = 0; i < numSamples; ++i)
                add (i, i + 1, -12.0 + 0.5 * i, i % 3 == 0 ? 0.0 : 0.01 * i, 4.0 - 0.25 * i, 1.0 - 0.015 * i);
            break;
        case Controls::unevenRuns:
        default:
        {
            const double negMixes[] { 0.0, -0.0, 0.7, 1.0 };
            const double mixes[] { 0.0, 1.0, -0.0, 0.35 };
            int start = 0;

            for (size_t r = 0; start < numSamples; ++r)
            {
                const auto end = std::min (numSamples, start + 1 + static_cast<int> ((r * 7) % 20));
                add (start, end, 3.0 * static_cast<double> (r % 5), negMixes[r % 4], -1.0 * static_cast<double> (r), mixes[(r / 2) % 4]);
                start = end;
            }
            break;
        }
    }

    return runs;
}

struct Inputs
{
    std::vector<BandSamples> split;
    std::vector<std::array<double, DynamicsLanes::stride>> gains;
};

Inputs makeInputs (int numBands, bool extremes)
{
    std::mt19937 random (17);
    std::uniform_real_distribution<double> signal (-1.0, 1.0), gain (0.05, 1.5);
    const double oddSignals[] { nan, inf, -inf, 0.0, -0.0, 1e-310, -1e300 };
    const double oddGains[] { nan, inf, 0.0, -0.0, 1e-310 };
    Inputs in { std::vector<BandSamples> (numSamples), std::vector<std::array<double, DynamicsLanes::stride>> (numSamples) };

    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        // The split leaves the bands not in use at 0.
        for (auto b = DynamicsBandLanes::firstBand (numBands); b <= DynamicsBandLanes::lastBand (numBands); ++b)
            for (auto& x : in.split[i][b])
                x = signal (random);

        for (auto& g : in.gains[i])
            g = gain (random);

        in.gains[i][DynamicsLanes::unityColumn] = in.gains[i][DynamicsLanes::unityColumn + 1] = 1.0;

        if (extremes && i % 4 == 1)
        {
            const auto b = DynamicsBandLanes::firstBand (numBands) + (i / 4) % static_cast<size_t> (numBands);
            in.split[i][b][i % 2] = oddSignals[(i / 4) % std::size (oddSignals)];
            in.gains[i][(i * 5) % DynamicsLanes::unityColumn] = oddGains[(i / 4) % std::size (oddGains)];
        }
    }

    return in;
}

std::uint64_t bitsOf (double x)
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

std::vector<Case> cases()
{
    return {
        { "ThreeBandsDefaults", 3, 0.0, 0.0, Layout::everyUnit, Controls::constant, false },
        { "ThreeBandsLinkedExtremes", 3, 0.6, 0.3, Layout::everyUnit, Controls::everySample, true },
        { "ThreeBandsFullyLinkedUnevenRuns", 3, 1.0, 1.0, Layout::someResting, Controls::unevenRuns, true },
        { "ThreeBandsNegatorsResting", 3, 0.25, 0.75, Layout::negatorsResting, Controls::everySample, false },
        { "TwoBands", 2, 0.5, 0.5, Layout::everyUnit, Controls::unevenRuns, true },
        { "TwoBandsSomeResting", 2, 0.0, 1.0, Layout::someResting, Controls::constant, false },
        { "OneBand", 1, 0.8, 0.4, Layout::everyUnit, Controls::everySample, true },
        { "OneBandNegatorResting", 1, 0.0, 0.0, Layout::negatorsResting, Controls::unevenRuns, false },
    };
}

class DynamicsBandLanesTest : public ::testing::TestWithParam<Case>
{
};

TEST_P (DynamicsBandLanesTest, TheAvx512LoopsGiveThePerSampleBits)
{
    if (! DynamicsLanes::isSupported (Target::avx512))
        GTEST_SKIP() << "this CPU has no AVX-512";

    const auto& c = GetParam();
    const DynamicsBandLanes::Links links { c.numBands, c.stereoLink, c.bandLink };
    const auto in = makeInputs (c.numBands, c.extremes);
    const auto runs = makeRuns (c.controls);
    const auto numRuns = static_cast<int> (runs.size());
    const auto laneOf = makeLaneMap (c.numBands, c.layout);
    const auto* gains = reinterpret_cast<const double (*)[DynamicsLanes::stride]> (in.gains.data());

    struct Results
    {
        std::vector<std::array<double, DynamicsLanes::sideChainSlots>> sideChains;
        std::vector<double> left, right;
    };

    const auto run = [&] (Target target) {
        Results r { std::vector<std::array<double, DynamicsLanes::sideChainSlots>> (numSamples),
                    std::vector<double> (numSamples), std::vector<double> (numSamples) };
        DynamicsBandLanes::writeSideChains (target, in.split.data(), links, runs.data(), numRuns,
                                            reinterpret_cast<double (*)[DynamicsLanes::sideChainSlots]> (r.sideChains.data()));
        DynamicsBandLanes::mixBands (target, in.split.data(), gains, laneOf, runs.data(), numRuns, c.numBands,
                                     r.left.data(), r.right.data());
        return r;
    };

    const auto expected = run (Target::portable);
    const auto actual = run (Target::avx512);
    bool sawNaN = false;

    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        for (size_t slot = 0; slot < 6; ++slot) // band * 2 + channel
            ASSERT_EQ (bitsOf (expected.sideChains[i][slot]), bitsOf (actual.sideChains[i][slot]))
                << "side chain " << slot << " of sample " << i << ": " << expected.sideChains[i][slot] << " vs "
                << actual.sideChains[i][slot];

        ASSERT_EQ (bitsOf (expected.left[i]), bitsOf (actual.left[i])) << "left, sample " << i;
        ASSERT_EQ (bitsOf (expected.right[i]), bitsOf (actual.right[i])) << "right, sample " << i;
        sawNaN = sawNaN || std::isnan (expected.left[i]) || std::isnan (expected.right[i]);
    }

    // The extremes reach the output: the comparison above covers them.
    EXPECT_EQ (sawNaN, c.extremes);
}

INSTANTIATE_TEST_SUITE_P (Settings, DynamicsBandLanesTest, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST (DynamicsBandLanes, LinkSampleLinksChannelsThenBandsAndKeepsEachSign)
{
    // Band 1 at 0.5 / -0.1, band 2 at 0.2 / -0.4: with both links at 0.5 the right
    // channel of band 1 is 0.5 * 0.1 + 0.5 * 0.5 = 0.3 after the stereo link, and the
    // loudest band's right channel is max (0.3, 0.5 * 0.4 + 0.5 * 0.4) = 0.4.
    const BandSamples split { { { 0.0, 0.0 }, { 0.5, -0.1 }, { 0.2, -0.4 } } };
    const auto side = DynamicsBandLanes::linkSample (split, { 2, 0.5, 0.5 });

    EXPECT_DOUBLE_EQ (side[1][1], -(0.5 * 0.3 + 0.5 * 0.4));
    EXPECT_DOUBLE_EQ (side[1][0], 0.5 * 0.5 + 0.5 * 0.5);
    EXPECT_DOUBLE_EQ (side[2][0], 0.5 * 0.3 + 0.5 * 0.5);
    EXPECT_EQ (side[0][0], 0.0);
    EXPECT_EQ (side[0][1], 0.0);
}
} // namespace
