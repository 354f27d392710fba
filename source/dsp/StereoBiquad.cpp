#include "dsp/StereoBiquad.h"

namespace
{
// Plain loops that the compiler vectorises, built for AVX-512, AVX2 and the baseline;
// the loader picks the widest the CPU runs. Adding zero and testing for finite
// numbers give the same result at every width.
#if defined(QUENFOLD_SANITIZED_BUILD)
// The loader picks a version while it relocates, before a sanitizer's runtime has
// started; instrumented, that choice crashes. Sanitizer builds keep the baseline loop.
#define QUENFOLD_WIDEST_LOOPS
#else
#define QUENFOLD_WIDEST_LOOPS __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#endif

/** p - p is zero for every finite product p and NaN otherwise. */
QUENFOLD_WIDEST_LOOPS bool productsFinite (const double* samples, size_t numSamples, double factor) noexcept
{
    int notFinite = 0;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto product = samples[i] * factor;
        notFinite |= ! (product - product == 0.0);
    }

    return notFinite == 0;
}

QUENFOLD_WIDEST_LOOPS void addZero (double* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] += 0.0;
}
} // namespace

bool StereoBiquad::passUnchanged (double* left, double* right, size_t numSamples, double coefficientBound) noexcept
{
    if (! (productsFinite (left, numSamples, coefficientBound) && productsFinite (right, numSamples, coefficientBound)))
        return false;

    addZero (left, numSamples);
    addZero (right, numSamples);
    return true;
}
