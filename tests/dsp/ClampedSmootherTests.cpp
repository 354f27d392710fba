/*
 * Tests the smoothers: clamping applies to what they hand out and not to what they store, advance
 * lands exactly on the target, and a target is taken at once before reset.
 */
#include "dsp/ClampedSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (ClampedSmoother, ClampsWhatItHandsOutButNotWhatItStores)
{
    LinearSmoother smoother;
    smoother.minimum = 0.0f;
    smoother.maximum = 1.0f;
    smoother.reset (10);
    smoother.setCurrentAndTargetValue (3.0f);

    // Hands out 1 while still storing 3.
    EXPECT_EQ (smoother.advance (3.0f, 1), 1.0f);
    EXPECT_EQ (smoother.getNextValue(), 1.0f);
    EXPECT_EQ (smoother.getCurrentValue(), 3.0f);

    smoother.setCurrentAndTargetValue (-2.0f);
    EXPECT_EQ (smoother.advance (-2.0f, 1), 0.0f);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (smoother.clamp (nan)));
}

TEST (ClampedSmoother, AdvanceLandsExactlyOnTheTarget)
{
    MultiplicativeSmoother smoother;
    smoother.reset (4410);
    smoother.setCurrentAndTargetValue (20.0f);

    const auto halfway = smoother.advance (20000.0f, 2205);
    // Halfway through a multiplicative ramp is the geometric mean, √(20·20000) ≈ 632.5.
    EXPECT_NEAR (halfway, std::sqrt (20.0f * 20000.0f), 1.0f); // equal ratios: the geometric mean
    EXPECT_EQ (smoother.advance (20000.0f, 5000), 20000.0f);
    EXPECT_FALSE (smoother.isSmoothing());
}

TEST (ClampedSmoother, BeforePreparationATargetIsTakenAtOnce)
{
    LinearSmoother smoother;
    EXPECT_EQ (smoother.advance (0.25f, 1), 0.25f);
    EXPECT_FALSE (smoother.isSmoothing());
}
