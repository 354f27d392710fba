#pragma once

#include <cmath>

/** Numbers shared by the value texts and the signal chain.

    Levels convert as dB = ln(gain) * logToDecibels and gain = exp(dB * decibelsToLog).
    Each constant exists in double precision for the chain and in single precision
    (the double value rounded to float) for the parameter side.
*/
namespace quenfold
{
inline const double logToDecibels = 20.0 / std::log (10.0);
inline const double decibelsToLog = std::log (10.0) / 20.0;
inline const float logToDecibelsF = static_cast<float> (logToDecibels);
inline const float decibelsToLogF = static_cast<float> (decibelsToLog);

/** Scales the pan law so that the centre has unity gain: 2 to the power 0.75. */
inline const float panLawNormaliser = std::sqrt (1.0f / (std::cos (0.7853982f) * 0.5f));
} // namespace quenfold
