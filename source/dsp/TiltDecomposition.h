#pragma once

#include "dsp/EqCoefficientCache.h"

#include <cstdint>

/** The equaliser's tilt as a shelf with a compensating bell.

    A positive tilt is a high shelf at the tilt frequency with a bell of a third of
    the gain, inverted, one octave below; a negative tilt a low shelf with the bell one
    octave above. The bell keeps the shelf's slope from lifting the whole spectrum. It
    fades out linearly in gain between 80 and 40 Hz and between 5 and 10 kHz, where an
    octave away would leave the audible band, and then rests at 20 Hz or 20 kHz with
    0 dB. Everything is in float, as the parameters are.
*/
struct TiltDecomposition
{
    std::int32_t shelfType = EqFilterType::highShelf;
    float shelfGainDB = 0.0f; // the size of the tilt, never negative unless NaN
    float bellFrequency = 0.0f;
    float bellGainDB = 0.0f;

    /** Splits a tilt of tiltDB decibels at frequency (Hz). */
    static TiltDecomposition split (float frequency, float tiltDB) noexcept;
};
