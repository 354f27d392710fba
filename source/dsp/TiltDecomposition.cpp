/*
 * Splits a tilt into a shelf of the tilt's size and a bell of a third of it with the opposite
 * sign; a negative tilt flips the shelf to low and moves the bell up.
 */
#include "dsp/TiltDecomposition.h"

TiltDecomposition TiltDecomposition::split (float frequency, float tiltDB) noexcept
{
    TiltDecomposition result;
    result.shelfType = EqFilterType::highShelf;
    result.shelfGainDB = tiltDB;
    result.bellFrequency = frequency * 0.5f;
    result.bellGainDB = tiltDB * -0.333333f;

    if (tiltDB < 0.0f)
    {
        result.shelfType = EqFilterType::lowShelf;
        result.shelfGainDB = -tiltDB;
        result.bellGainDB = -result.bellGainDB;
        result.bellFrequency = frequency * 2.0f;
    }

    if (40.0f < frequency && frequency < 80.0f)
    {
        // The bell fades linearly. At 60 Hz the factor is 1 - 20/40 = 0.5, which halves the bell.
        result.bellGainDB *= 1.0f - (80.0f - frequency) / 40.0f;
    }
    else if (frequency <= 40.0f)
    {
        result.bellFrequency = 20.0f;
        result.bellGainDB = 0.0f;
    }
    else if (5000.0f < frequency && frequency < 10000.0f)
    {
        result.bellGainDB *= (10000.0f - frequency) / 5000.0f;
    }
    else if (frequency >= 10000.0f)
    {
        result.bellFrequency = 20000.0f;
        result.bellGainDB = 0.0f;
    }

    return result;
}
