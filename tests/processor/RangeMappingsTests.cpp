/*
 * Checks the range factories the parameters use, each returning a juce::NormalisableRange: a plain
 * linear range, a logarithmic range and its mirrored reverse form, and a discrete range over a
 * fixed list of allowed values. The tests check the free mapping functions logTo0To1,
 * discreteFrom0To1 and findNearestIndex directly. They also check the range's own convertFrom0to1,
 * convertTo0to1 and snapToLegalValue, so both the curve and JUCE's limiting around it are fixed.
 * Exact equality is used wherever a value must land on a float exactly.
 */
#include "processor/RangeMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
// The same five values detectionPowers builds its range from, handed straight to the free
// functions so they can be checked without a range.
const std::vector<float> powers { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };

// Five values give positions 0, 0.25, 0.5, 0.75 and 1 for indices 0 to 4, so a position maps to an
// index as position times 4.
juce::NormalisableRange<float> detectionPowers() { return makeDiscreteRange ({ 0.25f, 0.5f, 1.0f, 2.0f, 4.0f }); }
} // namespace

TEST (RangeMappings, LinearRangeIsJucesOwnWithoutStepOrSkew)
{
    const auto range = makeLinearRange (-24.0f, 24.0f);
    EXPECT_EQ (range.start, -24.0f);
    EXPECT_EQ (range.end, 24.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 1.0f);
    // A quarter of the 48-wide span is 12 above -24, which gives -12.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.25f), -12.0f);
    // An interval of 0 means no stepping, so an in-range value comes back unchanged.
    EXPECT_EQ (range.snapToLegalValue (3.3f), 3.3f);
}

// Every logarithmic range the parameters use must reach both of its ends exactly.
TEST (RangeMappings, LogRangesReachTheirEndsExactly)
{
    // The pairs span end ratios from 16 up to 32768, with starts both below and above 1.
    const std::pair<float, float> ranges[] = { { 20.0f, 20000.0f }, { 0.7f, 22.4f }, { 0.3f, 4.0f },   { 1.0f, 16.0f },
                                               { 0.015625f, 16.0f }, { 0.125f, 4096.0f }, { 1.0f, 128.0f }, { 1.0f, 8192.0f } };

    for (const auto& [s, e] : ranges)
    {
        const auto range = makeLogRange (s, e);
        EXPECT_EQ (range.convertFrom0to1 (0.0f), s) << s << " to " << e;
        EXPECT_EQ (range.convertFrom0to1 (1.0f), e) << s << " to " << e;
        EXPECT_EQ (range.convertTo0to1 (s), 0.0f) << s << " to " << e;
        EXPECT_EQ (range.convertTo0to1 (e), 1.0f) << s << " to " << e;
        // Interval 0 and skew 1 show that the log curve comes from the range's own conversion
        // functions, not from JUCE's skew.
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_EQ (range.skew, 1.0f);
    }
}

TEST (RangeMappings, LogRangeFollowsTheGeometricCurve)
{
    const auto range = makeLogRange (20.0f, 20000.0f);
    // Geometric: 20 * 1000^(1/3) = 20 * 10 = 200, and 2000 = 20 * 100 sits at log(100) / log(1000)
    // = 2/3.
    EXPECT_NEAR (range.convertFrom0to1 (1.0f / 3.0f), 200.0f, 0.001f);
    EXPECT_NEAR (range.convertTo0to1 (2000.0f), 2.0f / 3.0f, 1.0e-6f);

    // The mapping itself does not limit (JUCE's range does); a parameter
    // snaps to the range's ends before it maps.
    EXPECT_LT (logTo0To1 (20.0f, 20000.0f, 10.0f), 0.0f);
    EXPECT_GT (logTo0To1 (20.0f, 20000.0f, 25000.0f), 1.0f);
    juce::AudioParameterFloat parameter ({ "f", 1 }, "f", range, 1000.0f);
    EXPECT_EQ (parameter.convertTo0to1 (10.0f), 0.0f);
    EXPECT_EQ (parameter.convertTo0to1 (25000.0f), 1.0f);
}

TEST (RangeMappings, SnapClampsToTheEndsAndPassesNaN)
{
    // The forward and reverse forms are checked alike, because snapping only clamps to start and
    // end, whatever the curve between them.
    for (const auto& range : { makeLogRange (20.0f, 20000.0f), makeReverseLogRange (20.0f, 20000.0f) })
    {
        EXPECT_EQ (range.snapToLegalValue (25000.0f), 20000.0f);
        EXPECT_EQ (range.snapToLegalValue (10.0f), 20.0f);
        EXPECT_EQ (range.snapToLegalValue (440.0f), 440.0f);
        EXPECT_TRUE (std::isnan (range.snapToLegalValue (notANumber)));
    }
}

// Single-precision arithmetic is part of the contract: s + e is 1 in float, so
// the start is not reached exactly while the end is.
TEST (RangeMappings, ReverseLogEnds)
{
    const auto range = makeReverseLogRange (0.0001f, 0.9999f);
    EXPECT_EQ (range.start, 0.0001f);
    EXPECT_EQ (range.end, 0.9999f);
    // Position 0 mirrors the end: 1 - 0.9999f in float is about 1.0001659e-4, a little above the
    // stored start.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 1.0001659e-4f);
    EXPECT_NE (range.convertFrom0to1 (0.0f), 0.0001f);
    EXPECT_EQ (range.convertFrom0to1 (1.0f), 0.9999f);
    // The inverse reaches the start exactly but leaves the end just short of 1, the opposite of
    // the forward direction.
    EXPECT_EQ (range.convertTo0to1 (0.0001f), 0.0f);
    EXPECT_NEAR (range.convertTo0to1 (0.9999f), 0.99998f, 5.0e-6f);
    EXPECT_LT (range.convertTo0to1 (0.9999f), 1.0f);
}

TEST (RangeMappings, ReverseLogCrowdsValuesTowardsTheEnd)
{
    const auto range = makeReverseLogRange (1.0f, 100.0f);
    // Mirror of the log curve 1..100: position 0.5 sits at 101 - 10.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 91.0f, 1.0e-4f);
    EXPECT_NEAR (range.convertTo0to1 (91.0f), 0.5f, 1.0e-6f);
    // A round trip at an ordinary position shows that convertTo0to1 inverts convertFrom0to1 within
    // float error.
    EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (0.8f)), 0.8f, 1.0e-6f);
}

TEST (RangeMappings, DiscretePositionsRoundHalvesToTheEvenIndex)
{
    // The discrete range reports the list's first and last values as its ends, with no interval or
    // skew of its own.
    const auto range = detectionPowers();
    EXPECT_EQ (range.start, 0.25f);
    EXPECT_EQ (range.end, 4.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 1.0f);

    // The index is the position times 4, rounded half to even; positions below 0 or above 1 give
    // the first or last value.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.25f }, { 0.25f, 0.5f }, { 0.5f, 1.0f }, { 0.75f, 2.0f }, { 1.0f, 4.0f },
        { 0.125f, 0.25f }, // index 0.5 -> 0
        { 0.375f, 1.0f },  // index 1.5 -> 2
        { 0.625f, 1.0f },  // index 2.5 -> 2
        { 0.875f, 4.0f },  // index 3.5 -> 4
        { 0.1f, 0.25f },   { 0.2f, 0.5f }, { 0.6f, 1.0f }, { 0.9f, 4.0f },
        { -0.5f, 0.25f },  { -100.0f, 0.25f }, { 1.5f, 4.0f }, { 100.0f, 4.0f },
    };

    for (const auto& [position, value] : cases)
    {
        // Positions beyond 0..1 reach only the mapping itself: JUCE's range limits them first.
        EXPECT_EQ (discreteFrom0To1 (powers, position), value) << position;
        if (position >= 0.0f && position <= 1.0f)
            EXPECT_EQ (range.convertFrom0to1 (position), value) << position;
    }
}

TEST (RangeMappings, DiscreteSnapAndPositionTakeTheNearestLowerOnTies)
{
    const auto range = detectionPowers();

    struct Case
    {
        float value, snapped, position;
    };

    // Snapping picks the nearest listed value, with a tie going to the lower one, and the position
    // is that value's index over 4. NaN snaps to the first value at position 0.
    const Case cases[] = {
        { 0.25f, 0.25f, 0.0f }, { 0.5f, 0.5f, 0.25f }, { 1.0f, 1.0f, 0.5f }, { 2.0f, 2.0f, 0.75f }, { 4.0f, 4.0f, 1.0f },
        { 3.0f, 2.0f, 0.75f },    // equally near 2 and 4
        { 1.5f, 1.0f, 0.5f },     // equally near 1 and 2
        { 0.375f, 0.25f, 0.0f },  // equally near 0.25 and 0.5
        { 0.75f, 0.5f, 0.25f },   // equally near 0.5 and 1
        { 3.01f, 4.0f, 1.0f },
        { 0.1f, 0.25f, 0.0f },    { -5.0f, 0.25f, 0.0f }, { 100.0f, 4.0f, 1.0f },
        { notANumber, 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (range.snapToLegalValue (c.value), c.snapped) << c.value;
        EXPECT_EQ (range.convertTo0to1 (c.value), c.position) << c.value;
    }
}

TEST (RangeMappings, NearestIndexScansTheWholeList)
{
    // 3.9 is nearest the last entry, so the scan must reach index 4. 3.0 ties between 2 and 4 and
    // keeps the lower index, 3. NaN compares false against every entry and gives index 0.
    EXPECT_EQ (findNearestIndex (powers, 3.9f), 4);
    EXPECT_EQ (findNearestIndex (powers, 3.0f), 3);
    EXPECT_EQ (findNearestIndex (powers, notANumber), 0);
}

TEST (RangeMappings, DiscreteRangeKeepsItsOwnCopyOfTheValues)
{
    // The range is copied out of a scope where the original is destroyed, so its conversions must
    // not depend on the original's list.
    juce::NormalisableRange<float> copy;
    {
        const auto original = makeDiscreteRange ({ 1.0f, 3.0f, 9.0f });
        copy = original;
    }
    // With three values, 0.5 is index 1, which is 3. 8 is nearer 9 than 3. 9 is the last index, at
    // position 1.
    EXPECT_EQ (copy.convertFrom0to1 (0.5f), 3.0f);
    EXPECT_EQ (copy.snapToLegalValue (8.0f), 9.0f);
    EXPECT_EQ (copy.convertTo0to1 (9.0f), 1.0f);
}
