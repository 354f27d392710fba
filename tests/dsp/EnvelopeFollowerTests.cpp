/*
 * Tests for the envelope follower: the shared power curve, the coefficients and limits that
 * prepare and the setters work out, and how the follower responds to a step, to a steady level at
 * several detection powers and to digital silence. Each test prepares its own follower, because
 * the coefficients depend on the rate given to prepare. Tests that measure levels zero both
 * rectifier offsets first, so that the input's sign cannot move the level.
 */
#include "dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::dsp::ProcessSpec monoSpec (double sampleRate)
{
    // The block size and the single channel only set up the spec; each test passes channel 0 to
    // processSample.
    return { sampleRate, 512, 1 };
}

/** A follower that sees the plain magnitude: symmetric rectifier, given detection power. */
EnvelopeFollower makeSymmetricFollower (double sampleRate, double power)
{
    EnvelopeFollower follower;
    follower.prepare (monoSpec (sampleRate));
    // Each detection power is undone by its matching root, so the level that settles does not
    // depend on the power.
    follower.detectionPower = power;
    follower.lowOffset = 0.0;
    follower.highOffset = 0.0;
    return follower;
}
} // namespace

TEST (PowerCurve, IntegerPowersAndRootChains)
{
    const double x = 0.7;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Integer exponents come out as repeated products and fractional ones as chains of square
    // roots. A NaN exponent gives x back unchanged.
    const struct
    {
        double exponent;
        double expected;
    } cases[] = {
        { 1.0, x },
        { 2.0, x * x },
        { 3.0, x * x * x },
        { 4.0, x * x * x * x },
        { 0.5, std::sqrt (x) },
        { 0.25, std::sqrt (std::sqrt (x)) },
        { 0.3, std::sqrt (x) }, // trunc(1 / 0.3) = 3 gives one root
        { nan, x },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (quenfold::powerCurve (x, c.exponent), c.expected) << "exponent " << c.exponent;
}

TEST (EnvelopeFollower, CoefficientsFollowTheRate)
{
    const struct
    {
        double rate, transient, attack, release, attackSlew, releaseSlew;
    } cases[] = {
        { 44100.0, 0.8340967337066291, 0.9977349953069204, 0.9997732683378947, 0.0011337868480725624, 0.00011337868480725624 },
        { 96000.0, 0.9200444146293233, 0.9989588756797245, 0.9998958387584922, 0.0005208333333333333, 5.208333333333334e-05 },
    };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower;
        follower.prepare (monoSpec (c.rate));
        EXPECT_DOUBLE_EQ (follower.getTransientCoefficient(), c.transient) << c.rate;
        EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), c.attack) << c.rate;
        EXPECT_DOUBLE_EQ (follower.getReleaseCoefficient(), c.release) << c.rate;
        EXPECT_DOUBLE_EQ (follower.getAttackSlewLimit(), c.attackSlew) << c.rate;
        EXPECT_DOUBLE_EQ (follower.getReleaseSlewLimit(), c.releaseSlew) << c.rate;
    }
}

TEST (EnvelopeFollower, SlewAndAdaptabilityKeepTheirLimits)
{
    EnvelopeFollower follower;
    follower.prepare (monoSpec (48000.0));

    // A slew of 1 is clamped to 0.9999, and the limit below follows from the clamped value. A NaN
    // slew passes through the clamp unchanged.
    follower.setSlew (1.0);
    EXPECT_EQ (follower.getSlew(), 0.9999);
    EXPECT_DOUBLE_EQ (follower.getAttackSlewLimit(), 1000.0 / ((10.0 / (1.0 - 0.9999)) * 48000.0));

    follower.setSlew (std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (std::isnan (follower.getSlew()));

    const struct
    {
        double adaptability, maximum, minimum;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0 },
        { 4.0, 4.0, 0.25 },
        { 0.5, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        follower.setAdaptability (c.adaptability);
        EXPECT_EQ (follower.getAdaptMaximum(), c.maximum) << c.adaptability;
        EXPECT_EQ (follower.getAdaptMinimum(), c.minimum) << c.adaptability;
    }
}

TEST (EnvelopeFollower, StepReachesOneMinusOneOverEInTheAttackTime)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        auto follower = makeSymmetricFollower (rate, 1.0);
        // Neutral adaptability, near-zero slew and a very short transient time leave only the
        // attack stage shaping the step.
        follower.setAdaptability (1.0);
        follower.setSlew (0.0001);
        follower.setTransientTime (0.015625);
        follower.setAttackTime (10.0);

        // 10 ms is 441 samples at 44.1 kHz and 960 at 96 kHz, so the 1 - 1/e target is checked at
        // both rates.
        const auto attackSamples = static_cast<int> (std::lround (0.010 * rate));
        double level = 0.0;

        for (int i = 0; i < attackSamples; ++i)
            level = follower.processSample (0, 1.0);

        EXPECT_NEAR (level, 1.0 - std::exp (-1.0), 0.005) << rate;
    }
}

TEST (EnvelopeFollower, EveryDetectionPowerSettlesAtTheInputLevel)
{
    for (const double power : { 0.25, 0.5, 1.0, 2.0, 4.0 })
    {
        auto follower = makeSymmetricFollower (48000.0, power);
        double level = 0.0;

        // One second at 48 kHz is long enough for every detection power to settle within 1e-9.
        for (int i = 0; i < 48000; ++i)
            level = follower.processSample (0, -0.5); // the sign does not matter with offset 0

        EXPECT_NEAR (level, 0.5, 1.0e-9) << "power " << power;
    }
}

TEST (EnvelopeFollower, DigitalSilenceReleasesWithoutBlowingUp)
{
    // Power 4 is the largest power tested, so it gives the steepest root as the level falls
    // towards zero.
    auto follower = makeSymmetricFollower (48000.0, 4.0);

    // 4800 samples, or 0.1 s, charge the follower before the input drops to silence.
    for (int i = 0; i < 4800; ++i)
        follower.processSample (0, 0.5);

    double previous = follower.processSample (0, 0.0);

    for (int i = 0; i < 96000; ++i)
    {
        const auto level = follower.processSample (0, 0.0);
        ASSERT_TRUE (std::isfinite (level));
        // The level must never rise once the input is zero; each step is compared with the one
        // before it.
        ASSERT_LE (level, previous);
        previous = level;
    }

    // Two seconds on, the fourth root of an envelope with a 100 to 200 ms release is near 0.04.
    EXPECT_LT (previous, 0.05);
}
