#include "processor/RangeMappings.h"

#include <cmath>

namespace
{
float logFrom0To1 (float s, float e, float x) { return std::pow (e / s, x) * s; }

float logTo0To1 (float s, float e, float v) { return std::log (v / s) / std::log (e / s); }

// The upper test comes first; a NaN fails both tests and passes through.
float clampToRange (float s, float e, float v)
{
    if (v > e)
        return e;
    if (v < s)
        return s;
    return v;
}

// Mirrors the logarithmic curve so that values crowd towards the end of the range.
float reverseLogFrom0To1 (float s, float e, float x) { return (s + e) - std::pow (e / s, 1.0f - x) * s; }

float reverseLogTo0To1 (float s, float e, float v) { return 1.0f - std::log (((s + e) - v) / s) / std::log (e / s); }
} // namespace

juce::NormalisableRange<float> makeLinearRange (float start, float end)
{
    return { start, end };
}

juce::NormalisableRange<float> makeLogRange (float start, float end)
{
    return { start, end, logFrom0To1, logTo0To1, clampToRange };
}

juce::NormalisableRange<float> makeReverseLogRange (float start, float end)
{
    return { start, end, reverseLogFrom0To1, reverseLogTo0To1, clampToRange };
}

juce::NormalisableRange<float> makeDiscreteRange (std::initializer_list<float> allowedValues)
{
    const std::vector<float> values (allowedValues);
    const auto lastIndex = static_cast<int> (values.size()) - 1;

    auto from0To1 = [values, lastIndex] (float, float, float x)
    {
        // juce::roundToInt rounds halves to the even index.
        auto i = juce::roundToInt (static_cast<float> (lastIndex) * x);
        if (i > lastIndex)
            i = lastIndex;
        else if (i < 0)
            i = 0;
        return values[static_cast<size_t> (i)];
    };

    auto to0To1 = [values, lastIndex] (float, float, float v)
    {
        return static_cast<float> (findNearestIndex (values, v)) / static_cast<float> (lastIndex);
    };

    auto snap = [values] (float, float, float v)
    {
        return values[static_cast<size_t> (findNearestIndex (values, v))];
    };

    return { values.front(), values.back(), std::move (from0To1), std::move (to0To1), std::move (snap) };
}

int findNearestIndex (const std::vector<float>& values, float v)
{
    const auto n = static_cast<int> (values.size());
    auto best = 0;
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
