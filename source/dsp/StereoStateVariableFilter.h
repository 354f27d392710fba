#pragma once

#include <juce_dsp/juce_dsp.h>

/** The state of a stereo state-variable filter (topology-preserving transform) and its
    processing, for the high-pass and low-pass filters of the chain.

    It takes its settings (type, cutoff, resonance) from a
    juce::dsp::StateVariableTPTFilter<double> and computes exactly what that filter's
    processSample computes for each channel: the same coefficients from the same
    formulas and the same products and sums in the same order. Both channels run in
    the two lanes of one SSE2 register.
*/
class StereoStateVariableFilter
{
public:
    using Settings = juce::dsp::StateVariableTPTFilter<double>;

    /** Two doubles, one per channel, in one SSE2 register. */
    using Stereo = double __attribute__ ((vector_size (16)));

    /** Clears the state, as the JUCE filter's reset does. */
    void reset() noexcept { s1 = s2 = Stereo {}; }

    /** Follows the settings of a JUCE filter running at this sample rate; the
        coefficients are computed again only when a setting has changed. */
    void follow (const Settings& settings, double sampleRate) noexcept
    {
        const auto newCutoff = settings.getCutoffFrequency();
        const auto newResonance = settings.getResonance();
        type = settings.getType();

        if (newCutoff == cutoff && newResonance == resonance && sampleRate == rate)
            return;

        cutoff = newCutoff;
        resonance = newResonance;
        rate = sampleRate;

        // The JUCE filter's own formulas.
        g = std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        R2 = 1.0 / resonance;
        h = 1.0 / (1.0 + R2 * g + g * g);
    }

    /** One sample of both channels. */
    Stereo processSample (Stereo input) noexcept
    {
        const Stereo vg { g, g }, vh { h, h }, vgR2 { g + R2, g + R2 };

        const auto yHP = vh * (input - s1 * vgR2 - s2);

        const auto yBP = yHP * vg + s1;
        s1 = yHP * vg + yBP;

        const auto yLP = yBP * vg + s2;
        s2 = yBP * vg + yLP;

        switch (type)
        {
            case Settings::Type::bandpass: return yBP;
            case Settings::Type::highpass: return yHP;
            case Settings::Type::lowpass:
            default: return yLP;
        }
    }

private:
    Settings::Type type = Settings::Type::lowpass;
    double cutoff = -1.0, resonance = -1.0, rate = -1.0; // impossible settings: the first follow computes
    double g = 0.0, h = 0.0, R2 = 0.0;
    Stereo s1 {}, s2 {};
};
