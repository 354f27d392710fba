/*
 * Checks the text conversions in ValueTexts one value family at a time, plus the on/off
 * parameters. Each to-text function is called with a maximum length of 0 and of 2 and must give
 * the same string. Each from-text function is checked either exactly or within a tolerance. A few
 * cases go through a real ChannelAudioProcessor via ParameterAccess, to show what the parameter's
 * range does with the number after the text is read.
 */
#include "processor/ValueTexts.h"

#include "helpers/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Conversions one family at a time, at the edges where the number forms round:
// halves go to the even integer, decimals keep the minus sign of a negative zero,
// and every computation runs in single precision.

using namespace ValueTexts;

namespace
{
using ToText = juce::String (*) (float, int);
using FromText = float (*) (const juce::String&);

struct TextCase
{
    ToText toText;
    float value;
    const char* text;
};

struct ReadCase
{
    FromText fromText;
    const char* text;
    float value;
    float tolerance = 0.0f; // 0: the exact float
};

void expectTexts (const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
    {
        // The value is printed to nine significant digits, so a failure shows the exact float that
        // was converted.
        SCOPED_TRACE (juce::String (c.value, 9).toStdString() + " -> " + c.text);
        EXPECT_EQ (c.toText (c.value, 0), juce::String (c.text));
        // No conversion shortens its text for a small maximum length.
        EXPECT_EQ (c.toText (c.value, 2), juce::String (c.text));
    }
}

void expectReads (const std::vector<ReadCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.text));
        if (c.tolerance == 0.0f)
            EXPECT_EQ (c.fromText (c.text), c.value);
        else
            EXPECT_NEAR (c.fromText (c.text), c.value, c.tolerance);
    }
}

// Lets tests show that decimal texts keep the minus sign while percentToText drops it and
// negatorMixToText still says off.
const float negativeZero = -0.0f;
} // namespace

TEST (ValueTexts, Frequency)
{
    // Below 1000 the value rounds to a whole hz, half to even: 20.5 gives 20 and 21.5 gives 22.
    // From 1000 it shows khz with one decimal, so 999.5 rounds up to 1000 hz while 1000 itself
    // switches units. crossoverToText says off only at exactly 20 and 20000; the next float inward
    // is shown as a frequency.
    expectTexts ({
        { frequencyToText, 20.0f, "20 hz" },
        { frequencyToText, 20.5f, "20 hz" },
        { frequencyToText, 21.5f, "22 hz" },
        { frequencyToText, 999.0f, "999 hz" },
        { frequencyToText, 999.5f, "1000 hz" },
        { frequencyToText, 1000.0f, "1.0 khz" },
        { frequencyToText, 1050.0f, "1.0 khz" }, // 1.04999995 in single precision
        { frequencyToText, 1450.0f, "1.5 khz" },
        { frequencyToText, 20000.0f, "20.0 khz" },
        { crossoverToText, 20.0f, "off" },
        { crossoverToText, 20000.0f, "off" },
        { crossoverToText, std::nextafter (20.0f, 100.0f), "20 hz" },
        { crossoverToText, std::nextafter (20000.0f, 0.0f), "20.0 khz" },
        { crossoverToText, 1400.0f, "1.4 khz" },
    });

    // A k anywhere in the text multiplies by 1000, even after a unit: "3 hz (k)" gives 3000. Text
    // with no number reads as 0.
    expectReads ({
        { textToFrequency, "1.4 khz", 1400.0f },
        { textToFrequency, "1.4K", 1400.0f },
        { textToFrequency, "1400 hz", 1400.0f },
        { textToFrequency, "1400", 1400.0f },
        { textToFrequency, "0.02k", 20.0f },
        { textToFrequency, "1.4", 1.4f },
        { textToFrequency, "3 hz (k)", 3000.0f },
        { textToFrequency, "off", 0.0f },
    });
}

TEST (ValueTexts, Decibels)
{
    // One decimal with the sign kept: -0.04 rounds to -0.0 and 0.04 to 0.0.
    expectTexts ({
        { decibelsToText, 0.0f, "0.0 db" },
        { decibelsToText, negativeZero, "-0.0 db" },
        { decibelsToText, -0.04f, "-0.0 db" },
        { decibelsToText, 0.04f, "0.0 db" },
        { decibelsToText, -18.0f, "-18.0 db" },
        { decibelsToText, 24.0f, "24.0 db" },
    });

    // The leading number is taken, with any leading spaces, a plus sign, the unit and its case
    // ignored. "db" alone reads as 0.
    expectReads ({
        { textToNumber, "-18.0 db", -18.0f },
        { textToNumber, "  -3.5DB", -3.5f },
        { textToNumber, "+6", 6.0f },
        { textToNumber, "db", 0.0f },
    });
}

TEST (ValueTexts, Volume)
{
    // The gain is shown as 20 * log10(gain) with one decimal, floored at -80 db. 0.5 gives -6.0
    // and 0.00011 gives -79.2, and anything at or below 0.0001, zero included, shows -80.0.
    expectTexts ({
        { gainToDecibelsText, 1.0f, "0.0 db" },
        { gainToDecibelsText, 0.5f, "-6.0 db" },
        { gainToDecibelsText, 0.1f, "-20.0 db" },
        { gainToDecibelsText, 0.00011f, "-79.2 db" },
        { gainToDecibelsText, 0.0001f, "-80.0 db" },
        { gainToDecibelsText, 0.00009f, "-80.0 db" },
        { gainToDecibelsText, 0.0f, "-80.0 db" },
    });

    // At -80 db and below the gain is 0, so the floor's text round-trips to silence. -79.99 gives
    // 10^(-79.99/20), about 1.00115e-4. Text with no number reads as 0 db, a gain of 1.
    expectReads ({
        { decibelsTextToGain, "-80", 0.0f },
        { decibelsTextToGain, "-80.0 db", 0.0f },
        { decibelsTextToGain, "-95", 0.0f },
        { decibelsTextToGain, "-79.99", 1.00115e-4f, 1.0e-9f },
        { decibelsTextToGain, "-6.0 db", 0.50119f, 1.0e-5f },
        { decibelsTextToGain, "0", 1.0f },
        { decibelsTextToGain, "6", 1.99526f, 1.0e-5f },
        { decibelsTextToGain, "loud", 1.0f },
    });

    // The floor's text means silence, and a boost beyond unity stops at the range's end.
    ChannelAudioProcessor processor;
    const ParameterAccess parameters (processor);
    EXPECT_EQ (parameters.valueForText ("volumeLinear", "-80.0 db"), 0.0f);
    EXPECT_EQ (parameters.valueForText ("volumeLinear", "6 db"), 1.0f);
}

TEST (ValueTexts, Pan)
{
    // 0.5 is centre, and 0 and 1 are full left and right. The percent shown is (value - 0.5) *
    // 200, rounded half to even, and a result of zero reads centered.
    expectTexts ({
        { panToText, 0.5f, "centered" },
        { panToText, 0.0f, "100% left" },
        { panToText, 1.0f, "100% right" },
        { panToText, 0.25f, "50% left" },
        { panToText, 0.75f, "50% right" },
        { panToText, 0.4975f, "centered" }, // -0.5 before rounding
        { panToText, 0.5025f, "centered" }, // +0.5 before rounding
        { panToText, 0.4974f, "1% left" },
        { panToText, 0.5026f, "1% right" },
        { panToText, 0.0025f, "100% left" }, // -99.5 goes to the even -100
        { panToText, 0.9975f, "100% right" },
    });

    // "left" and a minus sign each negate; "right" and "centered" are not words it looks for.
    expectReads ({
        { textToPan, "50% left", 0.25f },
        { textToPan, "50% right", 0.75f },
        { textToPan, "50", 0.75f },
        { textToPan, "-50% left", 0.75f },
        { textToPan, "-50", 0.25f },
        { textToPan, "centered", 0.5f },
        { textToPan, "left", 0.5f },
        { textToPan, "100% LEFT", 0.0f },
    });
}

TEST (ValueTexts, Percent)
{
    // percentToText rounds value * 100 half to even, so 1.5 and 2.5 both give 2 and 12.5 gives 12.
    // negatorMixToText says off only at zero, so 0.004 and 0.005 show 0% and 0.0051 shows 1%.
    // slewToText keeps two decimals.
    expectTexts ({
        { percentToText, 0.015f, "2%" },
        { percentToText, 0.025f, "2%" },
        { percentToText, 0.125f, "12%" },
        { percentToText, negativeZero, "0%" },
        { percentToText, 1.0f, "100%" },
        { negatorMixToText, 0.0f, "off" },
        { negatorMixToText, negativeZero, "off" },
        { negatorMixToText, 0.004f, "0%" },
        { negatorMixToText, 0.005f, "0%" },
        { negatorMixToText, 0.0051f, "1%" },
        { negatorMixToText, 0.4f, "40%" },
        { slewToText, 0.5f, "50.00%" },
        { slewToText, 0.0001f, "0.01%" },
        { slewToText, 0.9999f, "99.99%" },
    });

    // The number is always a percentage, whatever follows it.
    expectReads ({
        { textToPercent, "50%", 0.5f },
        { textToPercent, "50", 0.5f },
        { textToPercent, "50.00%", 0.5f },
        { textToPercent, "2%", 0.02f },
        { textToPercent, "0.5", 0.005f },
        { textToPercent, "off", 0.0f },
    });
}

TEST (ValueTexts, EqPosition)
{
    // Both sides round halves to even and still add up to 100.
    expectTexts ({
        { eqPositionToText, 0.5f, "50 / 50" },
        { eqPositionToText, 0.0f, "0 / 100" },
        { eqPositionToText, 1.0f, "100 / 0" },
        { eqPositionToText, 0.125f, "12 / 88" },
        { eqPositionToText, 0.375f, "38 / 62" },
        { eqPositionToText, 0.005f, "0 / 100" },
    });

    // Only the first number is read, so the left side alone sets the position.
    expectReads ({
        { textToPercent, "12 / 88", 0.12f },
        { textToPercent, "38 / 62", 0.38f },
    });
}

TEST (ValueTexts, Times)
{
    // Sag time rounds to whole ms, half to even, smooth time shows one decimal, and transient time
    // shows three.
    expectTexts ({
        { sagTimeToText, 1.5f, "2 ms" },
        { sagTimeToText, 2.5f, "2 ms" },
        { sagTimeToText, 512.0f, "512 ms" },
        { smoothTimeToText, 3.0f, "3.0 ms" },
        { smoothTimeToText, 128.0f, "128.0 ms" },
        { transientTimeToText, 0.015625f, "0.016 ms" },
        { transientTimeToText, 0.125f, "0.125 ms" },
        { transientTimeToText, 16.0f, "16.000 ms" },
    });

    expectReads ({
        { textToNumber, "3.0 ms", 3.0f },
        { textToNumber, "512 ms", 512.0f },
        { textToNumber, "0.016 ms", 0.016f },
    });
}

TEST (ValueTexts, RatioMultiplierAndQ)
{
    // The ratio is shown against 1.0, the multiplier with an x suffix and Q with one decimal; each
    // reads back through the leading number.
    expectTexts ({
        { ratioToText, 2.0f, "2.0 : 1.0" },
        { ratioToText, 16.0f, "16.0 : 1.0" },
        { multiplierToText, 1.0f, "1.0x" },
        { multiplierToText, 8.0f, "8.0x" },
        { qToText, 0.7f, "0.7" },
        { qToText, 22.4f, "22.4" },
    });

    expectReads ({
        { textToNumber, "2.0 : 1.0", 2.0f },
        { textToNumber, "1.0x", 1.0f },
        { textToNumber, "0.7", 0.7f },
    });
}

TEST (ValueTexts, DiscretePowers)
{
    // Powers always show two decimals.
    expectTexts ({
        { powerToText, 0.25f, "0.25" },
        { powerToText, 0.5f, "0.50" },
        { powerToText, 4.0f, "4.00" },
    });

    // The parameter picks the nearest allowed power for whatever number is typed;
    // equally near values resolve to the lower one.
    ChannelAudioProcessor processor;
    const ParameterAccess parameters (processor);

    const struct
    {
        const char* text;
        float power;
    } reads[] = {
        { "2.00", 2.0f }, { "3", 2.0f }, { "1.5", 1.0f }, { "0.1", 0.25f }, { "100", 4.0f }, { "nan", 0.25f },
    };

    for (const auto& r : reads)
    {
        SCOPED_TRACE (r.text);
        // The value comes back after the discrete range snaps it: 3 lands on 2, 100 on 4, and NaN
        // from "nan" on the first power, 0.25.
        EXPECT_EQ (parameters.valueForText ("dynResponsePower", r.text), r.power);
    }
}

TEST (ValueTexts, OnOff)
{
    ChannelAudioProcessor processor;
    const ParameterAccess parameters (processor);

    const struct
    {
        const char* id;
        const char* offWord;
        const char* onWord;
        bool onWordReadsBack; // the parameter's default reading knows "on" but none of the other words
    } words[] = {
        { "fxLoopPosition", "input", "pre-vol", false },
        { "stereoOrder", "width first", "pan first", false },
        { "filterAndDynByp", "active", "bypassed", false },
        { "polarity", "normal", "inverted", false },
        { "liveMode", "off", "on", true },
    };

    for (const auto& w : words)
    {
        SCOPED_TRACE (w.id);
        // The parameter's getText takes a normalised value, so 0 and 1 are the ends whatever the
        // parameter's own range is.
        auto& parameter = parameters[w.id];

        // The text switches at 0.5, so 0.49 still shows the off word.
        EXPECT_EQ (parameter.getText (0.0f, 0), w.offWord);
        EXPECT_EQ (parameter.getText (0.49f, 0), w.offWord);
        EXPECT_EQ (parameter.getText (0.5f, 0), w.onWord);
        EXPECT_EQ (parameter.getText (1.0f, 0), w.onWord);

        EXPECT_EQ (parameter.getValueForText (w.offWord), 0.0f);
        // Only liveMode's words are "off" and "on"; every other parameter's on word is not
        // recognised and reads as 0.
        EXPECT_EQ (parameter.getValueForText (w.onWord), w.onWordReadsBack ? 1.0f : 0.0f);

        // Case does not matter, and text such as "2 on" also reads as on.
        for (const char* on : { "on", "ON", "yes", "true", "1", "2 on" })
            EXPECT_EQ (parameter.getValueForText (on), 1.0f) << on;
        // Empty text reads as off.
        for (const char* off : { "off", "no", "FALSE", "0", "" })
            EXPECT_EQ (parameter.getValueForText (off), 0.0f) << off;
    }
}
