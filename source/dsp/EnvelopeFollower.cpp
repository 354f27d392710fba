/*
 * Sets up the follower's settings and per-channel state. Every cached value starts as NaN so each
 * setter's equality skip lets its first call through; the sample rate is set before them because
 * every pole and slew limit derives from it. prepare sizes the five state vectors, takes the new
 * rate and recomputes all poles and limits itself, since the setters would skip unchanged times,
 * then zeroes the state.
 */
#include "dsp/EnvelopeFollower.h"

#include <limits>

namespace
{
constexpr double notYetSet = std::numeric_limits<double>::quiet_NaN();
} // namespace

EnvelopeFollower::EnvelopeFollower()
    : detectionPower (notYetSet),
      lowOffset (notYetSet),
      highOffset (notYetSet),
      response (notYetSet),
      sagState (notYetSet),
      sampleRate (notYetSet),
      transientCoefficient (notYetSet),
      attackCoefficient (notYetSet),
      releaseCoefficient (notYetSet),
      attackSlewLimit (notYetSet),
      releaseSlewLimit (notYetSet),
      transientMs (notYetSet),
      attackMs (notYetSet),
      releaseMs (notYetSet),
      adaptMaximum (notYetSet),
      adaptMinimum (notYetSet),
      slew (notYetSet)
{
    // Every setter skips a value equal to the stored one; the stored NaNs make each take effect.
    sampleRate = 44100.0;
    // With the times still NaN the slew limits computed here are NaN too; the attack and release
    // setters that follow replace them.
    setSlew (0.5);
    // 0.125 ms at 44.1 kHz gives a pole of exp(-1000 / 5.5125), about 0.834.
    setTransientTime (0.125);
    setAttackTime (10.0);
    setReleaseTime (100.0);
    setAdaptability (2.0);
    detectionPower = 1.0;
    lowOffset = 1.0;
    highOffset = 0.0;
    response = 0.0;
    sagState = 0.0;
}

//==============================================================================
double EnvelopeFollower::coefficientFor (double ms) const noexcept
{
    return quenfold::timeConstantCoefficient (ms, sampleRate);
}

// The most the slewed level may move per sample: 10 ms at slew 0.5 and 44.1 kHz gives 1000 / (20 *
// 44100), about 0.00113.
double EnvelopeFollower::slewLimitFor (double ms) const noexcept
{
    // The slew amount lengthens the time over which the level may travel its full range.
    return 1000.0 / ((ms / (1.0 - slew)) * sampleRate);
}

void EnvelopeFollower::setTransientTime (double ms)
{
    if (ms == transientMs)
        return;

    transientMs = ms;
    transientCoefficient = coefficientFor (ms);
}

void EnvelopeFollower::setAttackTime (double ms)
{
    if (ms == attackMs)
        return;

    attackMs = ms;
    attackCoefficient = coefficientFor (ms);
    attackSlewLimit = slewLimitFor (ms);
}

void EnvelopeFollower::setReleaseTime (double ms)
{
    if (ms == releaseMs)
        return;

    releaseMs = ms;
    releaseCoefficient = coefficientFor (ms);
    releaseSlewLimit = slewLimitFor (ms);
}

void EnvelopeFollower::setSlew (double newSlew)
{
    // Written out rather than std::min so that a NaN passes unchanged; the ceiling keeps 1 - slew above 0.
    const auto limited = newSlew > 0.9999 ? 0.9999 : newSlew;

    if (limited == slew)
        return;

    // Both limits depend on the slew, so both are refreshed although the times are unchanged.
    slew = limited;
    attackSlewLimit = slewLimitFor (attackMs);
    releaseSlewLimit = slewLimitFor (releaseMs);
}

void EnvelopeFollower::setAdaptability (double adaptability)
{
    // Adaptability 2 gives factors from 0.5 to 2; a value at or below 1, or NaN, gives 1 and so no
    // adaptation.
    const auto maximum = adaptability > 1.0 ? adaptability : 1.0;

    if (maximum == adaptMaximum)
        return;

    adaptMaximum = maximum;
    adaptMinimum = 1.0 / maximum;
}

//==============================================================================
void EnvelopeFollower::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto numChannels = static_cast<size_t> (spec.numChannels);

    // New channels start at 0; the reset that follows clears the existing ones too.
    for (auto* state : { &envelope, &slowEnvelope, &slewedLevel, &attackState, &fastEnvelope })
        state->resize (numChannels, 0.0);

    sampleRate = spec.sampleRate;
    transientCoefficient = coefficientFor (transientMs);
    attackCoefficient = coefficientFor (attackMs);
    attackSlewLimit = slewLimitFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
    releaseSlewLimit = slewLimitFor (releaseMs);
    reset();
}

void EnvelopeFollower::reset() noexcept
{
    // Only the per-channel state is cleared; the settings and the response and sag written by the
    // owner are kept.
    for (auto* state : { &envelope, &slowEnvelope, &slewedLevel, &attackState, &fastEnvelope })
        std::fill (state->begin(), state->end(), 0.0);
}
