#include "dsp/StereoBiquad.h"

#include <cstdint>
#include <cstring>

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

/** What a flat band needs to know of a channel's block. */
enum FlatPassScan
{
    productsFinite = 0,
    productNotFinite = 1, // some sample times the factor is not finite
    changedByZero = 2     // some sample is a negative zero or subnormal: adding zero changes it
};

/** p - p is zero for every finite product p and NaN otherwise. x + 0 is x itself for
    every other x than a negative zero or a subnormal number (which turns into a zero
    when denormals are off), so a block without them needs no pass that adds zero. */
QUENFOLD_WIDEST_LOOPS int scanForFlatPass (const double* samples, size_t numSamples, double factor) noexcept
{
    constexpr std::uint64_t magnitudeBits = 0x7fff'ffff'ffff'ffffu;
    constexpr std::uint64_t smallestNormal = 0x0010'0000'0000'0000u;

    int notFinite = 0;
    std::uint64_t changed = 0;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto product = samples[i] * factor;
        notFinite |= ! (product - product == 0.0);

        std::uint64_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        const auto belowNormal = (bits & magnitudeBits) - smallestNormal; // sign set: a zero or subnormal
        const auto nonZeroBits = bits | (0 - bits);                       // sign set: anything but +0
        changed |= (belowNormal & nonZeroBits) >> 63;
    }

    return (notFinite != 0 ? productNotFinite : productsFinite) | (changed != 0 ? changedByZero : 0);
}

QUENFOLD_WIDEST_LOOPS void addZero (double* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] += 0.0;
}
} // namespace

bool StereoBiquad::passUnchanged (double* left, double* right, size_t numSamples, double coefficientBound) noexcept
{
    const auto leftScan = scanForFlatPass (left, numSamples, coefficientBound);
    const auto rightScan = scanForFlatPass (right, numSamples, coefficientBound);

    if (((leftScan | rightScan) & productNotFinite) != 0)
        return false;

    if ((leftScan & changedByZero) != 0)
        addZero (left, numSamples);
    if ((rightScan & changedByZero) != 0)
        addZero (right, numSamples);

    return true;
}
