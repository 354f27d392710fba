#pragma once

#include <cstdint>
#include <limits>

/** Which coefficient maker an equaliser band uses. */
namespace EqFilterType
{
enum : std::int32_t
{
    highPass = 0,
    lowPass = 1,
    bandPass = 2,
    peak = 3,
    lowShelf = 4,
    highShelf = 5,
    allPass = 6
};
}

/** The arguments a band's current biquad coefficients were made from.

    NaN fields never compare equal, so a fresh cache forces the first block to
    compute the coefficients.
*/
struct EqCoefficientCache
{
    float sampleRate = 0.0f;
    std::int32_t type = EqFilterType::peak;
    float frequency = std::numeric_limits<float>::quiet_NaN();
    float q = std::numeric_limits<float>::quiet_NaN();
    float gainDB = std::numeric_limits<float>::quiet_NaN();
};
