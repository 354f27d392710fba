#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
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

        if (passesUnchanged (b0, b1, b2, a1, a2) && passUnchanged (left, right, numSamples, std::max (std::abs (b1), std::abs (b2))))
            return;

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

    /** If every sample of both channels times the coefficient bound is finite (then so
        are the state update's products), adds zero to each sample (the flat filter's
        result; a channel with no negative zero or subnormal sample is left as it is,
        since adding zero changes no other number) and returns true; otherwise leaves the samples alone and returns false. */
    static bool passUnchanged (double* left, double* right, size_t numSamples, double coefficientBound) noexcept;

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
