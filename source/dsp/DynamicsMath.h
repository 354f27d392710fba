#pragma once

#include <cmath>
#include <limits>

/** Small numeric helpers shared by the envelope follower and the gain unit.

    The detection and response powers the dynamics offer are 0.25, 0.5, 1, 2 and
    4. Raising to them by repeated multiplication or repeated square roots is
    exact for those values and far cheaper per sample than std::pow.
*/
namespace quenfold
{
/** The integer part of v (towards zero), saturated to int's range; NaN gives 0. */
inline int integerPart (double v) noexcept
{
    if (! (v == v))
        return 0;
    if (v >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int> (v);
}

/** x raised to an exponent, by repeated multiplication or repeated square roots.

    An exponent below 1 takes k square roots, with k = floor(log2(trunc(1 / exponent))):
    0.5 gives the square root, 0.25 the fourth root, 0.3 one root. An exponent of 1
    or more gives x to the power of its integer part. A NaN exponent returns x.
*/
inline double powerCurve (double x, double exponent) noexcept
{
    if (1.0 > exponent)
    {
        auto m = integerPart (1.0 / exponent);

        while (m > 1)
        {
            x = std::sqrt (x);
            m /= 2;
        }

        return x;
    }

    const auto n = integerPart (exponent);
    auto result = x;

    for (int i = 1; i < n; ++i)
        result *= x;

    return result;
}

/** Brings a level back from the domain of a detection power: the inverse of powerCurve
    for the powers in use (a power of 4 takes two square roots, 0.25 a fourth power).
*/
inline double inversePowerCurve (double level, double power) noexcept
{
    if (! (power < 1.0))
    {
        auto n = integerPart (power);

        while (n > 1)
        {
            level = std::sqrt (level);
            n /= 2;
        }

        return level;
    }

    const auto n = integerPart (1.0 / power);

    if (n <= 0)
        return 1.0;

    auto result = level;

    for (int i = 1; i < n; ++i)
        result *= level;

    return result;
}

/** hi when v > hi, else lo when v < lo, else v: the upper test first, a NaN passes. */
inline double clampUpperFirst (double v, double lo, double hi) noexcept
{
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}

/** The pole of a one-pole smoother with a time constant of ms milliseconds. */
inline double timeConstantCoefficient (double ms, double sampleRate) noexcept
{
    return std::exp (-1000.0 / (ms * sampleRate));
}
} // namespace quenfold
