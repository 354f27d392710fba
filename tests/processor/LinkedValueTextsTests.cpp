/*
 * Tests dynamics texts whose shown value depends on other parameters. The lower threshold and
 * negator threshold texts follow the threshold (and the ratio), and the attack and release texts
 * list one time per band, worked out from the crossovers and the compensation. Each case sets the
 * governing parameters first, then asks for the text at a value or the value for a text, so the
 * same position or text is checked under different settings.
 */
#include "helpers/ParameterAccess.h"

#include <gtest/gtest.h>

// The threshold and time texts of the dynamics follow the parameters they are
// shown in terms of, live, through a real processor's parameters.

namespace
{
struct LinkedTextsTest : public ::testing::Test
{
    ChannelAudioProcessor processor;
    ParameterAccess parameters { processor };
};
} // namespace

TEST_F (LinkedTextsTest, LowerThresholdIsALevelUnderTheThreshold)
{
    const struct
    {
        float threshold;
        float value;
        const char* text;
    } cases[] = {
        { -18.0f, 0.0f, "off" },
        { -18.0f, 0.5f, "-49.0 db" },
        { -18.0f, 1.0f, "-18.0 db" },
        { -42.0f, 0.25f, "-70.5 db" },
        { -42.0f, 1.0f, "-42.0 db" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // At 0 the text is "off", and at 1 it is the threshold itself, whatever the threshold is.
        parameters.set ("dynThreshold", c.threshold);
        EXPECT_EQ (parameters.textAt ("dynLowerThreshold", c.value), c.text);
    }

    // Reading ignores case for "off", treats a level below the scale's bottom ("-80") as 0, and
    // limits a level above the threshold to 1.
    const struct
    {
        const char* text;
        float value;
    } reads[] = {
        { "-49.0 db", 0.5f }, { "off", 0.0f }, { "OFF", 0.0f }, { "Off", 0.0f },
        { "-80", 0.0f },      { "-10 db", 1.0f }, // above the threshold: limited to 1
    };

    parameters.set ("dynThreshold", -18.0f);
    for (const auto& r : reads)
        EXPECT_NEAR (parameters.valueForText ("dynLowerThreshold", r.text), r.value, 1.0e-6f) << r.text;

    // The same text means another fraction under another threshold.
    parameters.set ("dynThreshold", -42.0f);
    // -70.5 dB sits at 0.25 only because the threshold is now -42; under -18 the same text reads
    // as another position.
    EXPECT_NEAR (parameters.valueForText ("dynLowerThreshold", "-70.5 db"), 0.25f, 1.0e-6f);
}

TEST_F (LinkedTextsTest, NegatorThresholdFollowsThresholdAndRatio)
{
    const struct
    {
        float threshold;
        float ratio;
        float value;
        const char* text;
    } cases[] = {
        { -18.0f, 2.0f, 0.6f, "-12.6 db" },
        { -18.0f, 2.0f, 0.0f, "-18.0 db" },
        { -18.0f, 1.0f, 1.0f, "-0.0 db" }, // the product is negative zero
        { -30.0f, 2.0f, 0.6f, "-21.0 db" },
        { -18.0f, 4.0f, 0.6f, "-15.3 db" },
    };

    // Every case agrees with threshold × (1 − value / ratio): -18 × (1 − 0.6 / 2) = -12.6, and -18
    // × (1 − 0.6 / 4) = -15.3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        parameters.set ("dynThreshold", c.threshold);
        parameters.set ("dynRatio", c.ratio);
        EXPECT_EQ (parameters.textAt ("dynThreshold2", c.value), c.text);
    }

    parameters.set ("dynThreshold", -18.0f);
    parameters.set ("dynRatio", 2.0f);
    EXPECT_NEAR (parameters.valueForText ("dynThreshold2", "-12.6 db"), 0.6f, 1.0e-5f);
    // Reading inverts the same relation: "0" would need value 2 under ratio 2, so it is limited to
    // 1.
    EXPECT_EQ (parameters.valueForText ("dynThreshold2", "0"), 1.0f); // 2, limited to 1

    parameters.set ("dynThreshold", -30.0f);
    EXPECT_NEAR (parameters.valueForText ("dynThreshold2", "-21.0 db"), 0.6f, 1.0e-5f);
}

// Texts name the low, middle and top band times and end with the time itself. Swapped crossovers
// give the same text, and compensation 0 makes all the times equal. A crossover at 20 Hz or 20 kHz
// drops one band, and with both at the range ends only the time is left.
TEST_F (LinkedTextsTest, BandTimesFollowCrossoversAndCompensation)
{
    const struct
    {
        float crossover1;
        float crossover2;
        float compensation;
        float time;
        const char* text;
    } cases[] = {
        { 100.0f, 1400.0f, 0.5f, 10.0f, "20 / 19 / 10 ms" },
        { 100.0f, 1400.0f, 0.5f, 100.0f, "199 / 187 / 100 ms" },
        { 100.0f, 1400.0f, 0.5f, 0.125f, "0.249 / 0.234 / 0.125 ms" },
        { 100.0f, 1400.0f, 0.5f, 1.0f, "2 / 2 / 1 ms" },
        { 100.0f, 1400.0f, 0.5f, 4096.0f, "8151 / 7656 / 4096 ms" },
        { 1400.0f, 100.0f, 0.5f, 10.0f, "20 / 19 / 10 ms" }, // the lower crossover first
        { 100.0f, 1400.0f, 0.0f, 10.0f, "10 / 10 / 10 ms" },
        { 100.0f, 1400.0f, 1.0f, 10.0f, "2000 / 143 / 10 ms" },
        { 100.0f, 1400.0f, 1.0f, 0.5f, "100 / 7 / 0.500 ms" },
        { 20.0f, 1400.0f, 0.5f, 10.0f, "19 / 10 ms" },
        { 100.0f, 20000.0f, 0.5f, 10.0f, "20 / 10 ms" },
        { 20000.0f, 100.0f, 0.5f, 10.0f, "20 / 10 ms" },
        { 20.0f, 20000.0f, 0.5f, 10.0f, "10 ms" },
        { 20000.0f, 20.0f, 0.5f, 10.0f, "10 ms" },
        { 20.0f, 20.0f, 1.0f, 0.125f, "0.125 ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        parameters.set ("dynCrossover1", c.crossover1);
        parameters.set ("dynCrossover2", c.crossover2);
        parameters.set ("dynCompensation", c.compensation);
        EXPECT_EQ (parameters.textAt ("dynAttackTime", c.time), c.text);
        EXPECT_EQ (parameters.textAt ("dynReleaseTime", c.time), c.text);
    }
}

// Reading takes only what follows the last slash as the time, so the lower bands' numbers in a
// text never change the result.
TEST_F (LinkedTextsTest, BandTimeReadsTheLastNumber)
{
    const struct
    {
        const char* text;
        float time;
    } reads[] = {
        { "199 / 187 / 100 ms", 100.0f },
        { "100 ms", 100.0f },
        { "0.249 / 0.234 / 0.125 ms", 0.125f },
        { "20 / 10", 10.0f },
        { "5 /", 0.125f }, // nothing after the slash: 0, brought up to the range's start
    };

    for (const auto& r : reads)
    {
        SCOPED_TRACE (r.text);
        // The tolerance scales with the expected time, since the times span 0.125 to 4096 ms.
        EXPECT_NEAR (parameters.valueForText ("dynAttackTime", r.text), r.time, r.time * 1.0e-6f);
        EXPECT_NEAR (parameters.valueForText ("dynReleaseTime", r.text), r.time, r.time * 1.0e-6f);
    }
}
