#pragma once

#include <juce_core/juce_core.h>

/** Value-to-text and text-to-value conversions of the parameters.

    Units live only in these texts (every parameter label is empty). Each text
    starts with its number, so reading a text back takes the number and ignores
    the unit behind it. All arithmetic is single precision, step by step as
    written, so that a text is the same on every platform and in every host;
    only the final number is widened to double for formatting.
*/
namespace ValueTexts
{
// The number forms every text is built from, and the one way a text's number is read.

/** The number with exactly the given count of decimals; a negative number, even
    one that rounds to zero (and negative zero itself), keeps its minus sign.
*/
juce::String decimalText (float number, int decimalPlaces);

/** The number rounded to the nearest integer, halves to the even integer. */
juce::String wholeNumberText (float number);

/** The number a text starts with (after white space), ignoring whatever follows.
    A text that does not start with a number reads as 0, and so does one whose
    number is not finite ("nan", "inf", "1e999"): a typed text can never hand a
    parameter a NaN or an infinity.
*/
float numberOfText (const juce::String& text);

/** True for a crossover frequency that switches its crossover off: exactly 20 Hz
    or exactly 20000 Hz, the two ends of its range.
*/
bool isCrossoverOff (float frequency);

// Continuous values to text.
juce::String powerToText (float value, int maximumLength);
juce::String percentToText (float value, int maximumLength);
juce::String frequencyToText (float value, int maximumLength);
juce::String decibelsToText (float value, int maximumLength);
juce::String gainToDecibelsText (float value, int maximumLength);
juce::String multiplierToText (float value, int maximumLength);
juce::String panToText (float value, int maximumLength);
juce::String qToText (float value, int maximumLength);
juce::String eqPositionToText (float value, int maximumLength);
juce::String negatorMixToText (float value, int maximumLength);
juce::String transientTimeToText (float value, int maximumLength);
juce::String slewToText (float value, int maximumLength);
juce::String crossoverToText (float value, int maximumLength);
juce::String ratioToText (float value, int maximumLength);
juce::String smoothTimeToText (float value, int maximumLength);
juce::String sagTimeToText (float value, int maximumLength);

// Text to continuous values.
float textToNumber (const juce::String& text);
float textToPercent (const juce::String& text);
float textToFrequency (const juce::String& text);
float textToPan (const juce::String& text);
float decibelsTextToGain (const juce::String& text);

// On/off words. Their texts are read back by the on/off parameter's own default rule.
juce::String fxLoopPositionToText (bool value, int maximumLength);
juce::String stereoOrderToText (bool value, int maximumLength);
juce::String bypassToText (bool value, int maximumLength);
juce::String polarityToText (bool value, int maximumLength);
juce::String onOffToText (bool value, int maximumLength);
} // namespace ValueTexts
