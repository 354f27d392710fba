#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

/** A JUCE SmoothedValue whose output is kept within [minimum, maximum].

    The ramp itself stores whatever target it is given; only the values handed
    out by getNextValue() and advance() are clamped, so a target outside the
    bounds is approached by the stored value while the caller sees the bound.
    The upper test comes first and a NaN passes through unchanged.
*/
template <typename SmoothingType>
class ClampedSmoother
{
public:
    /** Starts a ramp towards a new target (JUCE's rule: an equal target changes nothing). */
    void setTargetValue (float newTarget) noexcept { smoothed.setTargetValue (newTarget); }

    /** Jumps to a value and stops smoothing. */
    void setCurrentAndTargetValue (float newValue) noexcept { smoothed.setCurrentAndTargetValue (newValue); }

    /** Sets the ramp length in steps and settles on the current target. */
    void reset (int numSteps) noexcept { smoothed.reset (numSteps); }

    /** True while a ramp is under way. */
    bool isSmoothing() const noexcept { return smoothed.isSmoothing(); }

    /** The stored value of the ramp, not clamped. */
    float getCurrentValue() const noexcept { return smoothed.getCurrentValue(); }

    /** The target of the ramp, not clamped. */
    float getTargetValue() const noexcept { return smoothed.getTargetValue(); }

    /** One step of the ramp, clamped. */
    float getNextValue() noexcept { return clamp (smoothed.getNextValue()); }

    /** Sets a target, moves the ramp by numSamples steps and returns the clamped value. */
    float advance (float target, int numSamples) noexcept
    {
        smoothed.setTargetValue (target);
        smoothed.skip (numSamples);
        return clamp (smoothed.getCurrentValue());
    }

    /** The clamp rule: the upper bound first, NaN passes. */
    float clamp (float value) const noexcept
    {
        if (value > maximum)
            return maximum;
        if (value < minimum)
            return minimum;
        return value;
    }

    float minimum = std::numeric_limits<float>::lowest();
    float maximum = std::numeric_limits<float>::max();

private:
    juce::SmoothedValue<float, SmoothingType> smoothed;
};

using LinearSmoother = ClampedSmoother<juce::ValueSmoothingTypes::Linear>;
using MultiplicativeSmoother = ClampedSmoother<juce::ValueSmoothingTypes::Multiplicative>;
