#include "processor/ValueTexts.h"

// Placeholder texts until the unit conversions land.
namespace ValueTexts
{
namespace
{
juce::String plain (float value) { return juce::String (value, 2); }
juce::String word (bool value) { return value ? "on" : "off"; }
} // namespace

juce::String powerToText (float value, int) { return plain (value); }
juce::String percentToText (float value, int) { return plain (value); }
juce::String frequencyToText (float value, int) { return plain (value); }
juce::String decibelsToText (float value, int) { return plain (value); }
juce::String gainToDecibelsText (float value, int) { return plain (value); }
juce::String multiplierToText (float value, int) { return plain (value); }
juce::String panToText (float value, int) { return plain (value); }
juce::String qToText (float value, int) { return plain (value); }
juce::String eqPositionToText (float value, int) { return plain (value); }
juce::String negatorMixToText (float value, int) { return plain (value); }
juce::String transientTimeToText (float value, int) { return plain (value); }
juce::String slewToText (float value, int) { return plain (value); }
juce::String crossoverToText (float value, int) { return plain (value); }
juce::String ratioToText (float value, int) { return plain (value); }
juce::String smoothTimeToText (float value, int) { return plain (value); }
juce::String sagTimeToText (float value, int) { return plain (value); }

float textToNumber (const juce::String& text) { return text.getFloatValue(); }
float textToPercent (const juce::String& text) { return text.getFloatValue(); }
float textToFrequency (const juce::String& text) { return text.getFloatValue(); }
float textToPan (const juce::String& text) { return text.getFloatValue(); }
float decibelsTextToGain (const juce::String& text) { return text.getFloatValue(); }

juce::String fxLoopPositionToText (bool value, int) { return word (value); }
juce::String stereoOrderToText (bool value, int) { return word (value); }
juce::String bypassToText (bool value, int) { return word (value); }
juce::String polarityToText (bool value, int) { return word (value); }
juce::String onOffToText (bool value, int) { return word (value); }
} // namespace ValueTexts
