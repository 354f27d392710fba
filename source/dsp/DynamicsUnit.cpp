/*
 * Holds the unit's constructor, setters and lifecycle. Every cached setting starts as NaN, which
 * equals nothing, so each setter's unchanged-value skip lets its first call compute the derived
 * values: a third of the threshold, the slope, the half knee and knee factor, and the smoothing
 * and sag poles. The poles come from the low follower's sample rate, so prepare prepares the
 * followers first, then recomputes both poles, then resets.
 */
#include "dsp/DynamicsUnit.h"

#include <limits>

namespace
{
constexpr double notYetSet = std::numeric_limits<double>::quiet_NaN();
} // namespace

DynamicsUnit::DynamicsUnit()
    : mode (downwardMode),
      direction (notYetSet),
      responsePower (notYetSet),
      variMu (notYetSet),
      sagCoefficient (notYetSet),
      smoothCoefficient (notYetSet),
      thresholdDB (notYetSet),
      ratio (notYetSet),
      kneeDB (notYetSet),
      smoothMs (notYetSet),
      sagMs (notYetSet),
      slope (notYetSet),
      halfKnee (notYetSet),
      kneeFactor (notYetSet),
      thresholdThird (notYetSet)
{
    setThreshold (0.0);

    for (auto* follower : { &lowFollower, &highFollower })
        follower->setSlew (0.5);

    setTransientTime (0.125);

    for (auto* follower : { &lowFollower, &highFollower })
    {
        follower->setAttackTime (10.0);
        follower->setReleaseTime (100.0);
    }

    for (auto* follower : { &lowFollower, &highFollower })
        follower->setAdaptability (2.0);

    for (auto* follower : { &lowFollower, &highFollower })
    {
        follower->lowOffset = 1.0;
        follower->highOffset = 0.0;
    }

    lowFollower.detectionPower = 0.5;
    highFollower.detectionPower = 4.0;
    responsePower = 0.5;
    // Ratio 2 gives a slope of 1 - 1/2 = 0.5; the 18 dB knee below gives a half knee of 9 and a
    // knee factor of 1/36.
    setRatio (2.0);
    variMu = 1.0;
    setKnee (18.0);
    // Until prepare the poles use the low follower's 44.1 kHz default: 3 ms gives exp(-1000 / (3 *
    // 44100)), about 0.9925.
    setSmoothTime (3.0);
    setSagTime (512.0);
    mode = downwardMode;
    direction = 1.0;
}

//==============================================================================
double DynamicsUnit::coefficientFor (double ms) const noexcept
{
    return quenfold::timeConstantCoefficient (ms, lowFollower.getSampleRate());
}

void DynamicsUnit::setThreshold (double dB)
{
    if (dB == thresholdDB)
        return;

    thresholdDB = dB;
    thresholdThird = dB / 3.0;
}

void DynamicsUnit::setRatio (double r)
{
    if (r == ratio)
        return;

    ratio = r;
    // Ratio 4 gives 0.75, ratio 0.5 gives -1, and the negator's -1 gives 2.
    slope = 1.0 - 1.0 / r;
}

void DynamicsUnit::setKnee (double k)
{
    // Written out rather than std::max so that a NaN passes; the floor keeps a hard knee finite.
    const auto flooredKnee = k < 0.000001 ? 0.000001 : k;

    // The skip compares the raw knee, so 0 and 0.000001 count as different knees though both give
    // a half knee of 0.0000005 and a knee factor of 500000.
    if (k == kneeDB)
        return;

    kneeDB = k;
    halfKnee = flooredKnee * 0.5;
    kneeFactor = 1.0 / (flooredKnee + flooredKnee);
}

void DynamicsUnit::setSmoothTime (double ms)
{
    if (ms == smoothMs)
        return;

    smoothMs = ms;
    smoothCoefficient = coefficientFor (ms);
}

void DynamicsUnit::setSagTime (double ms)
{
    if (ms == sagMs)
        return;

    sagMs = ms;
    sagCoefficient = coefficientFor (ms);
}

void DynamicsUnit::setTransientTime (double ms)
{
    lowFollower.setTransientTime (ms);
    highFollower.setTransientTime (ms);
}

//==============================================================================
void DynamicsUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto numChannels = static_cast<size_t> (spec.numChannels);
    gains.resize (numChannels);
    slopes.resize (numChannels);
    sags.resize (numChannels);

    lowFollower.prepare (spec);
    highFollower.prepare (spec);

    // The setters would skip an unchanged time, so both poles are recomputed here for the new rate
    // the low follower now holds.
    smoothCoefficient = coefficientFor (smoothMs);
    sagCoefficient = coefficientFor (sagMs);
    reset();
}

void DynamicsUnit::reset() noexcept
{
    std::fill (gains.begin(), gains.end(), 1.0);
    // The slope state starts at the plain ratio's slope, the value it keeps while vari-mu is off.
    std::fill (slopes.begin(), slopes.end(), 1.0 - 1.0 / ratio);
    std::fill (sags.begin(), sags.end(), 0.0);
    lowFollower.reset();
    highFollower.reset();
}
