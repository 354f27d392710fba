#pragma once

#include <juce_core/juce_core.h>

/** Value-to-text and text-to-value conversions of the parameters.

    Units live only in these texts (every parameter label is empty). Each text
    starts with its number, so reading a text back takes the number and ignores
    the unit behind it.
*/
namespace ValueTexts
{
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

// On/off words.
juce::String fxLoopPositionToText (bool value, int maximumLength);
juce::String stereoOrderToText (bool value, int maximumLength);
juce::String bypassToText (bool value, int maximumLength);
juce::String polarityToText (bool value, int maximumLength);
juce::String onOffToText (bool value, int maximumLength);
} // namespace ValueTexts
