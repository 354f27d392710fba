/*
 * Checks the stereo and polarity stages with the filter and dynamics section bypassed at 96 kHz.
 * Tests cover transparency at default settings, width, the pan law, the order of width and pan,
 * and the 0.1 s ramps that width, pan and polarity take before landing exactly on their targets.
 */
#include "dsp/PanLaw.h"
#include "helpers/AudioTestSignals.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
PreparedProcessor dryProcessor (PreparedProcessor::Settings settings, int blockSize = 256)
{
    // With the section bypassed, the outputs show only what the stereo and polarity stages do.
    return PreparedProcessor::withSectionBypassed (settings, 96000.0, blockSize);
}
} // namespace

TEST (StereoStage, DefaultsLeaveTheSignalBitForBit)
{
    auto fixture = dryProcessor ({});
    const auto left = noise (512, 0.5, 1);
    const auto right = noise (512, 0.5, 2);
    const auto out = fixture.runStereo (left, right);
    EXPECT_EQ (out[0], left);
    EXPECT_EQ (out[1], right);
}

TEST (StereoStage, WidthZeroGivesTheMidOnBothChannels)
{
    auto fixture = dryProcessor ({ { "width", 0.0f } });
    const auto left = noise (512, 0.5, 3);
    const auto right = noise (512, 0.5, 4);
    const auto out = fixture.runStereo (left, right);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (out[0][i], (left[i] + right[i]) / 2.0, 1e-15) << i;
        ASSERT_NEAR (out[1][i], (left[i] + right[i]) / 2.0, 1e-15) << i;
    }
}

TEST (StereoStage, PanLawGains)
{
    struct Case { float pan; double left; double right; };
    // The pan gains come from the pan law: centre (0.5) is unity, and a hard pan keeps one side at
    // 1.681793, about 4.5 dB up, and mutes the other.
    const Case cases[] = { { 0.0f, 1.681793, 0.0 }, { 0.25f, 1.399944, 0.520190 }, { 0.5f, 1.0, 1.0 },
                           { 0.75f, 0.520190, 1.399944 }, { 1.0f, 0.0, 1.681793 } };

    for (const auto& c : cases)
    {
        auto fixture = dryProcessor ({ { "pan", c.pan } });
        const auto out = fixture.runStereo (constant (64, 0.5), constant (64, 0.5));
        EXPECT_NEAR (out[0][10] / 0.5, c.left, 1e-6) << "pan " << c.pan;
        EXPECT_NEAR (out[1][10] / 0.5, c.right, 1e-6) << "pan " << c.pan;
    }

    // Centre is unity; a hard pan lifts the kept side by 4.5 dB.
    EXPECT_EQ (panLawGain (0.7853982f), 1.0f);
    EXPECT_NEAR (toDecibels (panLawGain (1.5707964f)), 4.515, 0.001);
}

TEST (StereoStage, OrderDecidesWhetherWidthOrPanComesFirst)
{
    const auto left = constant (64, 0.8);
    const auto right = constant (64, 0.2);

    // Width first: the mid (0.8 + 0.2) / 2 = 0.5 goes to both channels, then a hard right pan
    // gives 0 and 1.6817929 × 0.5. Pan first: the left is muted and the right becomes 1.6817929 ×
    // 0.2, then width 0 averages them, giving half of that on both channels.
    auto widthFirst = dryProcessor ({ { "width", 0.0f }, { "pan", 1.0f }, { "stereoOrder", 0.0f } });
    auto out = widthFirst.runStereo (left, right);
    EXPECT_NEAR (out[0][5], 0.0, 1e-12);
    EXPECT_NEAR (out[1][5], 1.6817929 * (0.8 + 0.2) / 2.0, 1e-6);

    auto panFirst = dryProcessor ({ { "width", 0.0f }, { "pan", 1.0f }, { "stereoOrder", 1.0f } });
    out = panFirst.runStereo (left, right);
    EXPECT_NEAR (out[0][5], 1.6817929 * 0.2 / 2.0, 1e-6);
    EXPECT_NEAR (out[1][5], 1.6817929 * 0.2 / 2.0, 1e-6);
}

TEST (StereoStage, WidthAndPanRampsEndOnTheirTargets)
{
    auto fixture = dryProcessor ({}, 1000);
    fixture.set ("width", 0.0f);
    fixture.set ("pan", 0.0f);
    // 0.1 s at 96 kHz is 9600 samples; the ramps end inside the tenth block.
    const auto out = fixture.runStereo (constant (12000, 0.4), constant (12000, 0.1), 1000);

    EXPECT_GT (out[1][100], 0.05);                    // still on its way
    EXPECT_NEAR (out[0][9599], 0.25 * 1.681793, 1e-3); // nearly there
    EXPECT_NEAR (out[0][9600], 0.25 * 1.681793, 1e-6); // the target from here on
    EXPECT_NEAR (out[1][9600], 0.0, 1e-12);
    EXPECT_NEAR (out[0][11999], 0.25 * 1.681793, 1e-6);
}

TEST (PolarityStage, RampsOver100MillisecondsThenInvertsExactly)
{
    auto fixture = dryProcessor ({}, 480);
    const auto input = noise (14400, 0.5, 5);
    fixture.set ("polarity", 1.0f);
    const auto out = fixture.runStereo (input, input, 480);

    // A linear ramp from +1 to -1 over 9600 samples, through silence halfway.
    for (int i : { 0, 2399, 4799, 7199 })
    {
        // At i = 4799 the factor is 1 − 2 × 4800 / 9600 = 0, the silent midpoint; at i = 0 it is
        // already slightly below 1.
        const auto factor = 1.0 - 2.0 * (i + 1) / 9600.0;
        EXPECT_NEAR (out[0][static_cast<size_t> (i)], input[static_cast<size_t> (i)] * factor, 1e-4) << i; // float ramp steps
    }

    for (size_t i = 9600; i < input.size(); ++i)
        ASSERT_EQ (out[0][i], -input[i]) << i;

    fixture.set ("polarity", 0.0f);
    // Setting polarity back to 0 ramps the other way, so only samples from 9600 on must match the
    // input exactly.
    const auto back = fixture.runStereo (input, input, 480);
    for (size_t i = 9600; i < input.size(); ++i)
        ASSERT_EQ (back[1][i], input[i]) << i;
}
