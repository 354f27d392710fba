#pragma once

#include <juce_core/juce_core.h>

/** Texts of the dynamics parameters whose meaning depends on other parameters:
    the lower and negator thresholds shown as absolute levels under the present
    threshold and ratio, and the attack and release times shown per active band.
    The callers pass in the other parameters' live values; the number forms and
    the reading of a text's number are those of ValueTexts.
*/
namespace LinkedValueTexts
{
/** The lower threshold as a level: the fraction of the span from -80 dB up to
    the threshold, or "off" at 0.
*/
juce::String lowerThresholdToText (float value, float threshold);

/** Inverse of lowerThresholdToText; any text containing "off" gives 0. */
float textToLowerThreshold (const juce::String& text, float threshold);

/** The negator's absolute threshold under the present threshold and ratio. */
juce::String negatorThresholdToText (float value, float threshold, float ratio);

/** Inverse of negatorThresholdToText. */
float textToNegatorThreshold (const juce::String& text, float threshold, float ratio);

/** One time per active band, lowest band first, joined by " / " and ending in
    " ms". The compensation stretches the lower bands' times by how far their
    upper edges sit below 20 kHz; the top band always shows the value itself.
*/
juce::String bandTimesToText (float value, float crossover1, float crossover2, float compensation);

/** The number after the last "/": the top band's time, which is the value. */
float textToBandTime (const juce::String& text);
} // namespace LinkedValueTexts
