#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstring>

/** The state of a stereo second-order IIR filter (transposed direct form II) and its
    processing, for the equaliser bands.

    It computes exactly what juce::dsp::IIR::Filter<double> computes for each channel
    with the same coefficients: the same products and sums in the same order, and the
    state snapped to zero at the end of each block the same way. Both channels run in
    the two lanes of one SSE2 register.

    A band at 0 dB has coefficients b0 = 1, b1 = a1, b2 = a2. Starting from zero state
    such a filter gives out every finite sample plus zero and its state stays zero: for
    a finite x the output is x * 1 + 0, and each new state value is a product minus the
    same product (plus zero), as long as the products do not overflow. Only the signs of zeros could differ, and they do not
    when a1 is negative (the band's centre lies below a quarter of the rate). Such a
    block is therefore processed as x + 0, which is the filter's own result, not an
    approximation of it.
*/
class StereoBiquad
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    /** Clears the state, as juce::dsp::IIR::Filter::reset does. */
    void reset() noexcept { s1 = s2 = Stereo {}; }

    /** Filters a block of both channels in place with second-order coefficients. */
    void process (const Coefficients& coefficients, double* left, double* right, size_t numSamples) noexcept
    {
        jassert (coefficients.getFilterOrder() == 2);

        const auto* c = coefficients.getRawCoefficients();
        const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];

        if (passesUnchanged (b0, b1, b2, a1, a2) && productsFinite (left, numSamples, b1, b2) && productsFinite (right, numSamples, b1, b2))
        {
            addZero (left, numSamples);
            addZero (right, numSamples);
            return;
        }

        const Stereo vb0 { b0, b0 }, vb1 { b1, b1 }, vb2 { b2, b2 }, va1 { a1, a1 }, va2 { a2, a2 };
        auto lv1 = s1, lv2 = s2;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const Stereo input { left[i], right[i] };
            const auto output = (input * vb0) + lv1;
            left[i] = output[0];
            right[i] = output[1];
            lv1 = (input * vb1) - (output * va1) + lv2;
            lv2 = (input * vb2) - (output * va2);
        }

        s1 = snapToZero (lv1);
        s2 = snapToZero (lv2);
    }

private:
    /** Two doubles, one per channel, in one SSE2 register. */
    using Stereo = double __attribute__ ((vector_size (16)));

    bool passesUnchanged (double b0, double b1, double b2, double a1, double a2) const noexcept
    {
        return b0 == 1.0 && b1 == a1 && b2 == a2 && a1 < 0.0 && isPositiveZero (s1) && isPositiveZero (s2);
    }

    static bool isPositiveZero (Stereo v) noexcept
    {
        const Stereo zero {};
        return std::memcmp (&v, &zero, sizeof (v)) == 0;
    }

    /** Whether every sample and its products with b1 and b2 (the products the state
        update takes) are finite: p - p is zero for every finite p and NaN otherwise,
        and the NaNs survive the sums. */
    static bool productsFinite (const double* samples, size_t numSamples, double b1, double b2) noexcept
    {
        const Stereo vb1 { b1, b1 }, vb2 { b2, b2 };
        Stereo sum {};
        size_t i = 0;

        for (; i + 2 <= numSamples; i += 2)
        {
            Stereo v;
            std::memcpy (&v, samples + i, sizeof (v));
            sum += (v * vb1 - v * vb1) + (v * vb2 - v * vb2);
        }

        auto total = sum[0] + sum[1];

        for (; i < numSamples; ++i)
            total += (samples[i] * b1 - samples[i] * b1) + (samples[i] * b2 - samples[i] * b2);

        return total == 0.0;
    }

    static void addZero (double* samples, size_t numSamples) noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
            samples[i] += 0.0;
    }

    /** JUCE's snap: anything within 1e-8 of zero, and NaN, becomes zero. */
    static Stereo snapToZero (Stereo v) noexcept
    {
        for (int lane = 0; lane < 2; ++lane)
            if (! (v[lane] < -1.0e-8f || v[lane] > 1.0e-8f))
                v[lane] = 0;

        return v;
    }

    Stereo s1 {}, s2 {};
};
