/*
 * Checks the multiband dynamics engine on its own, sample by sample. Tests cover how the two
 * crossover settings decide the band count and edges, which band states are reset when bands come
 * back into use, and how attack, release and transient times stretch with a band's upper edge.
 * They also cover bit transparency when dry, flat summing of two bands, stereo and band linking,
 * and stability with a crossover above half the processing rate. Most tests drive `processSample`
 * through `process` and then read gains straight from `bands[b].units[u]`.
 */
#include "dsp/MultibandDynamics.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<double> left, right;
};

// The right channel's seed is offset by 100, so the two channels are different noise and the
// per-channel detectors see different levels.
Stereo stereoNoise (int numSamples, double amplitude, unsigned seed = 1)
{
    return { testsignals::noise (numSamples, amplitude, seed), testsignals::noise (numSamples, amplitude, seed + 100) };
}

/** Runs a copy of the signal through the engine, in place. */
Stereo process (MultibandDynamics& engine, Stereo signal)
{
    for (size_t i = 0; i < signal.left.size(); ++i)
        engine.processSample (signal.left[i], signal.right[i]);
    return signal;
}

// Block size 512 and two channels; the tests themselves feed single samples.
void prepare (MultibandDynamics& engine, double rate)
{
    engine.prepare ({ rate, 512, 2 });
}

/** Every band compresses a signal around -20 dBFS. */
void setLowThresholds (MultibandDynamics& engine)
{
    for (auto& band : engine.bands)
        band.setThresholds (-100.0, -40.0, -30.0);
}

// Reads unit 1's gain at index 0; the tests below treat exactly 1.0 as a unit that has not been
// driven since it was last reset.
double mainGain (const MultibandDynamics& engine, size_t band)
{
    return engine.bands[band].units[1].getGain (0);
}
} // namespace

TEST (MultibandDynamics, CrossoversGiveTheBandCountAndEdges)
{
    // A crossover at exactly 20 Hz or 20 kHz is switched off and drops one band; 20.001 still
    // counts. With one crossover off, the remaining one is the upper edge and the lower edge falls
    // back to 20, e.g. (100, 20000) gives two bands, edges 20 and 100. The order of the two
    // settings does not matter, and equal crossovers still give three bands.
    const struct
    {
        double c1, c2;
        int bands;
        double lower, upper;
    } cases[] = {
        { 100.0, 1400.0, 3, 100.0, 1400.0 },
        { 1400.0, 100.0, 3, 100.0, 1400.0 },
        { 500.0, 500.0, 3, 500.0, 500.0 },
        { 20.0, 1400.0, 2, 20.0, 1400.0 },
        { 100.0, 20000.0, 2, 20.0, 100.0 },
        { 20000.0, 1400.0, 2, 20.0, 1400.0 },
        { 20.0, 20000.0, 1, 20.0, 20000.0 },
        { 20000.0, 20.0, 1, 20.0, 20000.0 },
        { 20.001, 19999.0, 3, 20.001, 19999.0 },
    };

    for (const auto& c : cases)
    {
        MultibandDynamics engine;
        engine.setCrossovers (c.c1, c.c2);
        EXPECT_EQ (engine.getNumBands(), c.bands) << c.c1 << ", " << c.c2;
        EXPECT_EQ (engine.getLowerEdge(), c.lower) << c.c1 << ", " << c.c2;
        EXPECT_EQ (engine.getUpperEdge(), c.upper) << c.c1 << ", " << c.c2;
    }
}

TEST (MultibandDynamics, OnlyBandsComingIntoUseStartClean)
{
    MultibandDynamics engine;
    prepare (engine, 48000.0);
    setLowThresholds (engine);
    engine.setCrossovers (1000.0, 5000.0);
    process (engine, stereoNoise (4800, 0.5));

    // The gain threshold of 0.9 only proves that every band is compressing before the band count
    // changes.
    for (size_t b = 0; b < 3; ++b)
        ASSERT_LT (mainGain (engine, b), 0.9) << b;

    engine.setCrossovers (20.0, 5000.0); // three to two: nothing is reset
    EXPECT_LT (mainGain (engine, 0), 0.9);
    EXPECT_LT (mainGain (engine, 2), 0.9);

    engine.setCrossovers (1000.0, 5000.0); // two to three: the low band comes back clean
    EXPECT_EQ (mainGain (engine, 0), 1.0);
    EXPECT_LT (mainGain (engine, 2), 0.9);

    process (engine, stereoNoise (4800, 0.5, 2));
    engine.setCrossovers (20.0, 20000.0); // three to one: nothing is reset
    EXPECT_LT (mainGain (engine, 0), 0.9);
    EXPECT_LT (mainGain (engine, 2), 0.9);

    engine.setCrossovers (1000.0, 5000.0); // one to three: both outer bands and all filters clean
    EXPECT_EQ (mainGain (engine, 0), 1.0);
    EXPECT_EQ (mainGain (engine, 2), 1.0);
    EXPECT_LT (mainGain (engine, 1), 0.9);

    // Exact zeros after the switch show that the crossover filters were cleared as well as the
    // gains.
    const auto silence = process (engine, Stereo { std::vector<double> (256), std::vector<double> (256) });
    for (size_t i = 0; i < silence.left.size(); ++i)
        ASSERT_EQ (silence.left[i], 0.0) << i; // no filter rings on from before
}

TEST (MultibandDynamics, BandTimesStretchByTheirUpperEdge)
{
    // Each expected attack time is 10 ms times 20000 over a blended edge, compensation × edge + (1
    // − compensation) × 20000. At compensation 0.5 the low band's edge is 100, so 0.5 × 100 + 0.5
    // × 20000 = 10050. The top band always stays at 10. With one band, band 0's edge is the lower
    // edge of 20, giving 10000.
    const struct
    {
        double compensation, c1, c2;
        double attack[3];
    } cases[] = {
        { 1.0, 100.0, 1400.0, { 2000.0, 10.0 * 20000.0 / 1400.0, 10.0 } },
        { 0.0, 100.0, 1400.0, { 10.0, 10.0, 10.0 } },
        { 0.5, 100.0, 1400.0, { 10.0 * 20000.0 / 10050.0, 10.0 * 20000.0 / 10700.0, 10.0 } },
        { 1.0, 20.0, 20000.0, { 10000.0, 10.0, 10.0 } },
    };

    for (const auto& c : cases)
    {
        MultibandDynamics engine;
        engine.setCompensation (c.compensation);
        engine.setCrossovers (c.c1, c.c2);

        for (size_t b = 0; b < 3; ++b)
            for (const auto& unit : engine.bands[b].units)
                for (const auto* follower : { &unit.lowFollower, &unit.highFollower })
                {
                    // Release is always ten times the attack and the transient time 0.0125 times
                    // it, so one expected value checks all three.
                    EXPECT_DOUBLE_EQ (follower->getAttackTime(), c.attack[b]) << "band " << b << ", compensation " << c.compensation;
                    EXPECT_DOUBLE_EQ (follower->getReleaseTime(), c.attack[b] * 10.0) << "band " << b;
                    EXPECT_DOUBLE_EQ (follower->getTransientTime(), c.attack[b] * 0.0125) << "band " << b;
                }
    }
}

// Even 12 dB of drive and thresholds low enough to compress must leave the output equal to the
// input, sample for sample, once every band is fully dry.
TEST (MultibandDynamics, DryMixWithOneBandIsBitTransparentEvenWithDrive)
{
    MultibandDynamics engine;
    prepare (engine, 48000.0);
    setLowThresholds (engine);
    engine.setCrossovers (20.0, 20000.0);
    engine.setDrive (12.0);

    for (auto& band : engine.bands)
        band.mix = 0.0;

    const auto input = stereoNoise (4800, 0.9);
    const auto output = process (engine, input);
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

TEST (MultibandDynamics, TwoIdleOrDryBandsSumFlat)
{
    // 9600 samples, a tenth of a second at this rate, are skipped before measuring, so the
    // crossover and follower transients are not counted.
    constexpr double rate = 96000.0;
    constexpr int length = 28800;
    constexpr int settled = 9600;

    // Dry: the crossover outputs alone. Wet: -40 dBFS stays under every threshold, drive is taken off again.
    for (const double mix : { 0.0, 1.0 })
    {
        for (const double frequency : { 50.0, 700.0, 1000.0, 1500.0, 12000.0 })
        {
            MultibandDynamics engine;
            prepare (engine, rate);
            // 20000 switches the second crossover off, so only two bands split at 1 kHz; the test
            // frequencies sit on both sides of it.
            engine.setCrossovers (1000.0, 20000.0);
            engine.setDrive (6.0);

            for (auto& band : engine.bands)
                band.mix = mix;

            const auto input = testsignals::sine (frequency, rate, length, 0.01);
            const auto output = process (engine, { input, input });
            // At 0.01 amplitude (−40 dBFS) no band compresses, so the 6 dB drive must be removed
            // again and the two bands must sum within 0.01 dB.
            EXPECT_NEAR (testsignals::gainAtDB (input, output.left, frequency, rate, settled), 0.0, 0.01) << "mix " << mix << ", " << frequency << " Hz";
        }
    }
}

TEST (MultibandDynamics, StereoLinkSharesTheLouderChannelsLevel)
{
    constexpr double rate = 48000.0;
    // The right channel is the left scaled by 0.01, 40 dB quieter.
    const auto left = testsignals::sine (1000.0, rate, 9600, 0.5);
    std::vector<double> right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = 0.01 * left[i];

    const auto makeEngine = [] (double stereoLink)
    {
        MultibandDynamics engine;
        prepare (engine, rate);
        setLowThresholds (engine);
        engine.setCrossovers (20.0, 20000.0);
        engine.stereoLink = stereoLink;
        return engine;
    };

    // Unlinked: the quiet channel comes out as if it were alone.
    auto unlinked = makeEngine (0.0);
    auto alone = makeEngine (0.0);
    // Unlinked, the right output must match, bit for bit, an engine fed the quiet signal on both
    // channels.
    EXPECT_EQ (process (unlinked, { left, right }).right, process (alone, { right, right }).right);

    // Linked: both channels get the loud channel's gain.
    auto linked = makeEngine (1.0);
    const auto out = process (linked, { left, right });
    // Samples after the first 4800 must be pulled below 0.25 from a 0.5 peak, so the loud channel
    // is being compressed.
    EXPECT_LT (testsignals::peak (out.left, 4800), 0.25);

    // A ratio held at 0.01 to within 1e-12 means both channels received the same gain at every
    // sample.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (out.right[i], 0.01 * out.left[i], 1.0e-12) << i;
}

TEST (MultibandDynamics, FullBandLinkGivesEveryBandTheSameGains)
{
    for (const double bandLink : { 0.0, 1.0 })
    {
        MultibandDynamics engine;
        prepare (engine, 48000.0);
        setLowThresholds (engine);
        engine.setCrossovers (1000.0, 5000.0);
        // With equal times and symmetric rectifiers, band link 1 must give exactly equal gains,
        // and band link 0 must leave the low and mid bands apart.
        engine.setCompensation (0.0); // equal times in every band
        engine.setLowCompOffset (0.0); // symmetric rectifiers: the band signals' signs do not matter
        engine.setHighCompOffset (0.0);
        engine.bandLink = bandLink;
        process (engine, stereoNoise (4800, 0.5));

        for (size_t unit = 1; unit < 4; ++unit)
        {
            const auto low = engine.bands[0].units[unit].getGain (1);
            const auto mid = engine.bands[1].units[unit].getGain (1);
            const auto high = engine.bands[2].units[unit].getGain (1);

            if (bandLink == 1.0)
            {
                EXPECT_EQ (low, mid) << "unit " << unit;
                EXPECT_EQ (high, mid) << "unit " << unit;
            }
            else
            {
                EXPECT_NE (low, mid) << "unit " << unit;
            }
        }
    }
}

TEST (MultibandDynamics, CrossoverAboveHalfTheRateStaysStable)
{
    // A 16 kHz host runs the section at 32 kHz: a 19 kHz crossover lies beyond half that rate.
    MultibandDynamics engine;
    // The upper crossover of 19 kHz lies beyond the 16 kHz Nyquist limit of a 32 kHz rate.
    prepare (engine, 32000.0);
    engine.setCrossovers (10000.0, 19000.0);

    EXPECT_EQ (engine.getNumBands(), 3);
    EXPECT_EQ (engine.getUpperEdge(), 19000.0);
    // 19500 is the blend halfway between the 19000 edge and 20000, as in the 0.5 compensation case
    // above, so the band time still uses the crossover as set.
    EXPECT_DOUBLE_EQ (engine.bands[1].units[1].lowFollower.getAttackTime(), 10.0 * 20000.0 / 19500.0);

    const auto output = process (engine, stereoNoise (64000, 0.5));
    for (size_t i = 0; i < output.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (output.left[i]) && std::isfinite (output.right[i])) << i;

    // The first 32000 samples, one second, are left out before checking that the output peak stays
    // below 2.0.
    EXPECT_LT (testsignals::peak (output.left, 32000), 2.0);

    // From a 44.1 kHz processing rate up, every crossover reaches its filter as set.
    prepare (engine, 44100.0);
    EXPECT_EQ (engine.getFilterCutoff (20000.0), 20000.0);
}
