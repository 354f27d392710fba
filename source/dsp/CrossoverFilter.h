#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

/** A stereo 4th-order Linkwitz-Riley low-pass or high-pass filter (24 dB per octave)
    for the dynamics engine's crossovers.

    It computes exactly what juce::dsp::LinkwitzRileyFilter<double> computes, with the
    same coefficients, the same state and the same order of operations, so the two give
    identical samples. The difference is where the code lives: processSample is inline
    here and keeps its state in fixed arrays, so the engine's per-sample split compiles
    into straight-line code instead of twelve calls into the library per stereo sample.
    It holds two channels (the engine is stereo).
*/
class CrossoverFilter
{
public:
    using Type = juce::dsp::LinkwitzRileyFilterType;

    CrossoverFilter() { update(); }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    /** Sets the cutoff in Hz; it must lie below half the sample rate. */
    void setCutoffFrequency (double newCutoff)
    {
        cutoff = newCutoff;
        update();
    }

    double getCutoffFrequency() const noexcept { return cutoff; }

    /** Takes the spec's sample rate (two channels are always kept) and clears the state. */
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        update();
        reset();
    }

    void reset() noexcept
    {
        for (auto* s : { &s1, &s2, &s3, &s4 })
            s->fill (0.0);
    }

    /** One sample of channel 0 or 1. */
    double processSample (int channel, double input) noexcept
    {
        const auto c = static_cast<size_t> (channel);

        auto yH = (input - (R2 + g) * s1[c] - s2[c]) * h;
        auto yB = g * yH + s1[c];
        s1[c] = g * yH + yB;
        auto yL = g * yB + s2[c];
        s2[c] = g * yB + yL;

        const auto secondInput = type == Type::lowpass ? yL : yH;

        yH = (secondInput - (R2 + g) * s3[c] - s4[c]) * h;
        yB = g * yH + s3[c];
        s3[c] = g * yH + yB;
        yL = g * yB + s4[c];
        s4[c] = g * yB + yL;

        return type == Type::lowpass ? yL : yH;
    }

private:
    void update()
    {
        g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
        R2 = std::sqrt (2.0);
        h = 1.0 / (1.0 + R2 * g + g * g);
    }

    Type type = Type::lowpass;
    double cutoff = 2000.0;
    double sampleRate = 44100.0;
    double g = 0.0, R2 = 0.0, h = 0.0;
    std::array<double, 2> s1 {}, s2 {}, s3 {}, s4 {};
};
