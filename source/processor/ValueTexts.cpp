/*
 * Converts parameter values to display text and typed text back to values for the table's text
 * kinds. Every number read from text passes through numberOfText, so non-finite input becomes 0.
 * The int length argument is never used to shorten text; crossoverToText and negatorMixToText only
 * pass it on.
 */
#include "processor/ValueTexts.h"

#include "dsp/SharedConstants.h"

#include <cmath>

namespace ValueTexts
{
namespace
{
// Gains are floored at -80 dB before the logarithm; a typed -80 dB or less means silence.
constexpr float gainFloor = 0.0001f;
constexpr float decibelFloor = -80.0f;
} // namespace

juce::String decimalText (float number, int decimalPlaces)
{
    return juce::String (static_cast<double> (number), decimalPlaces);
}

juce::String wholeNumberText (float number)
{
    // Rounding goes through double, so 999.6 prints as 1000.
    return juce::String (juce::roundToInt (static_cast<double> (number)));
}

float numberOfText (const juce::String& text)
{
    // JUCE reads "nan" and "inf" as numbers, and a huge exponent overflows to
    // infinity when narrowed to float; none of them is a value a control can take.
    const auto number = text.getFloatValue();
    return std::isfinite (number) ? number : 0.0f;
}

bool isCrossoverOff (float frequency)
{
    // Exact equality: only the very ends of the 20..20000 crossover range read as "off", and a
    // frequency a hair inside shows as a number.
    return frequency == 20.0f || frequency == 20000.0f;
}

//==============================================================================
juce::String powerToText (float value, int) { return decimalText (value, 2); }
juce::String qToText (float value, int) { return decimalText (value, 1); }
juce::String decibelsToText (float value, int) { return decimalText (value, 1) + " db"; }
juce::String multiplierToText (float value, int) { return decimalText (value, 1) + "x"; }
juce::String ratioToText (float value, int) { return decimalText (value, 1) + " : 1.0"; }
juce::String smoothTimeToText (float value, int) { return decimalText (value, 1) + " ms"; }
juce::String transientTimeToText (float value, int) { return decimalText (value, 3) + " ms"; }
// Two decimals keep small slews visible; 0.5 shows as "50.00%".
juce::String slewToText (float value, int) { return decimalText (value * 100.0f, 2) + "%"; }
juce::String percentToText (float value, int) { return wholeNumberText (value * 100.0f) + "%"; }
juce::String sagTimeToText (float value, int) { return wholeNumberText (value) + " ms"; }

juce::String gainToDecibelsText (float value, int)
{
    const float gain = value < gainFloor ? gainFloor : value;
    // A gain of 0 is lifted to the floor, so it prints the floor's decibel text instead of the
    // logarithm of zero.
    return decimalText (std::log (gain) * quenfold::logToDecibelsF, 1) + " db";
}

juce::String frequencyToText (float value, int)
{
    // 1400 shows as "1.4 khz"; 999.6 stays below the test and prints as "1000 hz".
    if (value >= 1000.0f)
        return decimalText (value / 1000.0f, 1) + " khz";

    return wholeNumberText (value) + " hz";
}

juce::String crossoverToText (float value, int maximumLength)
{
    if (isCrossoverOff (value))
        return "off";

    return frequencyToText (value, maximumLength);
}

juce::String panToText (float value, int)
{
    // Value 0 maps to −100, "100% left"; 0.5 maps to 0, "centered"; 0.75 maps to 50, "50% right".
    const int percent = juce::roundToInt (value * 200.0f - 100.0f);

    if (percent == 0)
        return "centered";

    if (percent > 0)
        return juce::String (percent) + "% right";

    return juce::String (-percent) + "% left";
}

juce::String eqPositionToText (float value, int)
{
    // Share before the dynamics / share after it.
    const float after = value * 100.0f;
    const float before = 100.0f - after;
    return wholeNumberText (after) + " / " + wholeNumberText (before);
}

juce::String negatorMixToText (float value, int maximumLength)
{
    // Only an exact 0 shows as "off"; 0.001 prints as "0%".
    if (value == 0.0f)
        return "off";

    return percentToText (value, maximumLength);
}

//==============================================================================
float textToNumber (const juce::String& text) { return numberOfText (text); }
float textToPercent (const juce::String& text) { return numberOfText (text) / 100.0f; }

float textToFrequency (const juce::String& text)
{
    const float number = numberOfText (text);
    // Any "k" anywhere scales the number, so both "1.4k" and "1.4 khz" give 1400.
    return text.containsIgnoreCase ("k") ? number * 1000.0f : number;
}

float textToPan (const juce::String& text)
{
    // Only "left" negates; "right" and "centered" read like the bare number.
    const float number = numberOfText (text);
    const float percent = text.containsIgnoreCase ("left") ? -number : number;
    // Example: "50% left" reads as −50, giving 0.25; "50" alone gives 0.75.
    return percent / 200.0f + 0.5f;
}

float decibelsTextToGain (const juce::String& text)
{
    const float decibels = numberOfText (text);

    // Typed values of −80 dB or lower give exactly 0, the silent gain the display floors at.
    if (decibels <= decibelFloor)
        return 0.0f;

    // This is the inverse of the logarithm in gainToDecibelsText, so a displayed value typed back
    // in gives the same gain.
    return std::exp (decibels * quenfold::decibelsToLogF);
}

//==============================================================================
juce::String fxLoopPositionToText (bool value, int) { return value ? "pre-vol" : "input"; }
juce::String stereoOrderToText (bool value, int) { return value ? "pan first" : "width first"; }
juce::String bypassToText (bool value, int) { return value ? "bypassed" : "active"; }
juce::String polarityToText (bool value, int) { return value ? "inverted" : "normal"; }
juce::String onOffToText (bool value, int) { return value ? "on" : "off"; }
} // namespace ValueTexts
