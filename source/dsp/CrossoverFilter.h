#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/** A stereo 4th-order Linkwitz-Riley low-pass or high-pass filter (24 dB per octave)
    for the dynamics engine's crossovers.

    It computes exactly what juce::dsp::LinkwitzRileyFilter<double> computes, with the
    same coefficients, the same state and the same order of operations, so the two give
    identical samples. The difference is where the code lives: the processing is inline
    here, and processStereo runs both channels in the two lanes of one SSE2 register
    (every x86-64 CPU has it), so the engine's per-sample split is six short runs of
    straight-line code instead of twelve calls into the library. It holds two channels
    (the engine is stereo).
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
        s1 = s2 = s3 = s4 = Stereo {};
    }

    /** Two doubles, one per channel, in one SSE2 register. */
    using Stereo = double __attribute__ ((vector_size (16)));

    /** One sample of channel 0 or 1. */
    double processSample (int channel, double input) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const Stereo x { input, input };
        const auto y = step (x, c);
        return y[c];
    }

    /** One sample of both channels at once: the same arithmetic, lane by lane. */
    Stereo processStereo (Stereo input) noexcept
    {
        return step (input, both);
    }

private:
    static constexpr size_t both = 2;

    /** The filter's arithmetic on both lanes; only `lane` (or both) keeps its new state. */
    Stereo step (Stereo input, size_t lane) noexcept
    {
        auto yH = (input - (R2 + g) * s1 - s2) * h;
        auto yB = g * yH + s1;
        const auto new1 = g * yH + yB;
        auto yL = g * yB + s2;
        const auto new2 = g * yB + yL;

        const auto secondInput = type == Type::lowpass ? yL : yH;

        yH = (secondInput - (R2 + g) * s3 - s4) * h;
        yB = g * yH + s3;
        const auto new3 = g * yH + yB;
        yL = g * yB + s4;
        const auto new4 = g * yB + yL;

        if (lane == both)
        {
            s1 = new1;
            s2 = new2;
            s3 = new3;
            s4 = new4;
        }
        else
        {
            s1[lane] = new1[lane];
            s2[lane] = new2[lane];
            s3[lane] = new3[lane];
            s4[lane] = new4[lane];
        }

        return type == Type::lowpass ? yL : yH;
    }

    void update()
    {
        g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
        R2 = std::sqrt (2.0);
        h = 1.0 / (1.0 + R2 * g + g * g);
    }

    friend class CrossoverLanes;

    Type type = Type::lowpass;
    double cutoff = 2000.0;
    double sampleRate = 44100.0;
    double g = 0.0, R2 = 0.0, h = 0.0;
    Stereo s1 {}, s2 {}, s3 {}, s4 {};
};
