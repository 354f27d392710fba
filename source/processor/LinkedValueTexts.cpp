#include "processor/LinkedValueTexts.h"

#include "processor/ValueTexts.h"

namespace LinkedValueTexts
{
namespace
{
// The lower threshold spans from this floor up to the main threshold.
constexpr float levelFloor = -80.0f;
constexpr float topFrequency = 20000.0f;
constexpr float lowestFrequency = 20.0f;

/** How far the compensation moves a band's upper edge towards 20 kHz; never at or below 20 Hz. */
float effectiveEdge (float upperEdge, float compensation)
{
    const float edge = (topFrequency - upperEdge) * (1.0f - compensation) + upperEdge;
    return edge > lowestFrequency ? edge : lowestFrequency; // a NaN edge also lands on 20 Hz
}

juce::String bandTimeText (float time)
{
    if (time < 1.0f)
        return ValueTexts::decimalText (time, 3);

    return ValueTexts::wholeNumberText (time);
}
} // namespace

juce::String lowerThresholdToText (float value, float threshold)
{
    if (value == 0.0f)
        return "off";

    const float level = (threshold - levelFloor) * value + levelFloor;
    return ValueTexts::decimalText (level, 1) + " db";
}

float textToLowerThreshold (const juce::String& text, float threshold)
{
    if (text.containsIgnoreCase ("off"))
        return 0.0f;

    return (ValueTexts::numberOfText (text) - levelFloor) / (threshold - levelFloor);
}

juce::String negatorThresholdToText (float value, float threshold, float ratio)
{
    const float level = (1.0f - value / ratio) * threshold;
    return ValueTexts::decimalText (level, 1) + " db";
}

float textToNegatorThreshold (const juce::String& text, float threshold, float ratio)
{
    return (1.0f - ValueTexts::numberOfText (text) / threshold) * ratio;
}

juce::String bandTimesToText (float value, float crossover1, float crossover2, float compensation)
{
    const bool firstOff = ValueTexts::isCrossoverOff (crossover1);
    const bool secondOff = ValueTexts::isCrossoverOff (crossover2);

    // Upper edges of the bands below the top one, lowest first.
    float edges[2] {};
    int lowerBands = 0;

    if (! firstOff && ! secondOff)
    {
        edges[lowerBands++] = juce::jmin (crossover1, crossover2);
        edges[lowerBands++] = juce::jmax (crossover1, crossover2);
    }
    else if (! firstOff)
    {
        edges[lowerBands++] = crossover1;
    }
    else if (! secondOff)
    {
        edges[lowerBands++] = crossover2;
    }

    juce::String text;

    for (int band = 0; band < lowerBands; ++band)
        text << bandTimeText ((value * topFrequency) / effectiveEdge (edges[band], compensation)) << " / ";

    return text + bandTimeText (value) + " ms";
}

float textToBandTime (const juce::String& text)
{
    return ValueTexts::numberOfText (text.fromLastOccurrenceOf ("/", false, false));
}
} // namespace LinkedValueTexts
