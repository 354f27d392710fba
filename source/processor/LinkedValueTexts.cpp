#include "processor/LinkedValueTexts.h"

// Placeholder texts until the linked conversions land.
namespace LinkedValueTexts
{
juce::String lowerThresholdToText (float value, float) { return juce::String (value, 2); }
float textToLowerThreshold (const juce::String& text, float) { return text.getFloatValue(); }

juce::String negatorThresholdToText (float value, float, float) { return juce::String (value, 2); }
float textToNegatorThreshold (const juce::String& text, float, float) { return text.getFloatValue(); }

juce::String bandTimesToText (float value, float, float, float) { return juce::String (value, 2); }
float textToBandTime (const juce::String& text) { return text.getFloatValue(); }
} // namespace LinkedValueTexts
