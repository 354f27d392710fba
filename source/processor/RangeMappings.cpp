/*
 * Supplies the mapping functions that the makers install into juce::NormalisableRange: a
 * logarithmic curve, its mirror image, and a discrete mapping over a list of allowed values. The
 * logarithmic maps compute start·(end/start)^position and its inverse, both of which need start >
 * 0. Each discrete range captures its own copy of the list, and findNearestIndex settles both the
 * reverse mapping and snapping.
 */
#include "processor/RangeMappings.h"

#include <cmath>

float logFrom0To1 (float start, float end, float position)
{
    // Example: 20..20000 at position 0.5 gives 20·1000^0.5 ≈ 632.5 Hz.
    return std::pow (end / start, position) * start;
}

float logTo0To1 (float start, float end, float value)
{
    return std::log (value / start) / std::log (end / start);
}

float reverseLogFrom0To1 (float start, float end, float position)
{
    // Position 0 gives start and position 1 gives end. For slew, 0.0001..0.9999 at 0.5 gives 1 −
    // 99.995·0.0001 ≈ 0.99, so values crowd near the end.
    return (start + end) - std::pow (end / start, 1.0f - position) * start;
}

float reverseLogTo0To1 (float start, float end, float value)
{
    return 1.0f - std::log (((start + end) - value) / start) / std::log (end / start);
}

// The upper test comes first; a NaN fails both tests and passes through.
float clampToRange (float start, float end, float value)
{
    if (value > end)
        return end;
    if (value < start)
        return start;
    return value;
}

float discreteFrom0To1 (const std::vector<float>& allowedValues, float position)
{
    // The list must not be empty; with five values, lastIndex is 4.
    const auto lastIndex = static_cast<int> (allowedValues.size()) - 1;

    // juce::roundToInt rounds halves to the even index.
    auto i = juce::roundToInt (static_cast<float> (lastIndex) * position);
    // Example: with five values, position 0.6 scales to 2.4, which rounds to index 2 and gives
    // 1.0; the limits only matter for positions outside 0..1.
    if (i > lastIndex)
        i = lastIndex;
    else if (i < 0)
        i = 0;

    return allowedValues[static_cast<size_t> (i)];
}

float discreteTo0To1 (const std::vector<float>& allowedValues, float value)
{
    const auto lastIndex = static_cast<int> (allowedValues.size()) - 1;
    // Example: value 2 in {0.25, 0.5, 1, 2, 4} is index 3, giving position 3/4 = 0.75.
    return static_cast<float> (findNearestIndex (allowedValues, value)) / static_cast<float> (lastIndex);
}

float discreteSnap (const std::vector<float>& allowedValues, float value)
{
    return allowedValues[static_cast<size_t> (findNearestIndex (allowedValues, value))];
}

int findNearestIndex (const std::vector<float>& values, float v)
{
    const auto n = static_cast<int> (values.size());
    auto best = 0;
    // Starting from index 0 and replacing only on a strictly smaller distance keeps the lower
    // index on ties; a NaN distance never compares smaller.
    auto bestDistance = std::abs (v - values[0]);

    for (int i = 1; i < n; ++i)
    {
        const auto d = std::abs (v - values[static_cast<size_t> (i)]);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }

    return best;
}

juce::NormalisableRange<float> makeLinearRange (float start, float end)
{
    return { start, end };
}

juce::NormalisableRange<float> makeLogRange (float start, float end)
{
    // clampToRange serves as the snapping function, so set values are held to start..end.
    return { start, end, logFrom0To1, logTo0To1, clampToRange };
}

juce::NormalisableRange<float> makeReverseLogRange (float start, float end)
{
    return { start, end, reverseLogFrom0To1, reverseLogTo0To1, clampToRange };
}

juce::NormalisableRange<float> makeDiscreteRange (std::initializer_list<float> allowedValues)
{
    // Each function travels with its own copy of the list, and so with every copy of the range.
    const std::vector<float> values (allowedValues);

    // The list's first and last entries become the range's start and end; the lambdas ignore the
    // start and end arguments and work from their captured list.
    return { values.front(),
             values.back(),
             [values] (float, float, float position) { return discreteFrom0To1 (values, position); },
             [values] (float, float, float value) { return discreteTo0To1 (values, value); },
             [values] (float, float, float value) { return discreteSnap (values, value); } };
}
