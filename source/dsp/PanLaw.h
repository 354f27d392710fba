#pragma once

#include "dsp/SharedConstants.h"

#include <cmath>

/** The pan law: the geometric mean of the sine law and the linear law, scaled so the
    centre (a quarter turn of pi/4) has unity gain. It sits between the constant-power
    and the constant-voltage laws: a hard pan lifts the kept side by 4.5 dB.

    angle runs from 0 (silent) to pi/2 (+4.5 dB); all in float.
*/
inline float panLawGain (float angle) noexcept
{
    return quenfold::panLawNormaliser * std::sqrt (std::sin (angle) * (angle * 0.63661975f));
}
