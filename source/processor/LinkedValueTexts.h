#pragma once

#include <juce_core/juce_core.h>

/** Texts of the dynamics parameters whose meaning depends on other parameters:
    the lower and negator thresholds shown as absolute levels under the present
    threshold and ratio, and the attack and release times shown per active band.
    The callers pass in the other parameters' live values.
*/
namespace LinkedValueTexts
{
juce::String lowerThresholdToText (float value, float threshold);
float textToLowerThreshold (const juce::String& text, float threshold);

juce::String negatorThresholdToText (float value, float threshold, float ratio);
float textToNegatorThreshold (const juce::String& text, float threshold, float ratio);

juce::String bandTimesToText (float value, float crossover1, float crossover2, float compensation);
float textToBandTime (const juce::String& text);
} // namespace LinkedValueTexts
