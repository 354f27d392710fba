#pragma once

#include "dsp/DynamicsMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <vector>

/** A program-dependent level detector for the dynamics engine.

    A fast transient follower drives a main envelope and a slow envelope. Their
    attack and release times adapt to the signal: a detector value above its
    attack average, or a large jump relative to the envelope, shortens the times;
    silence lengthens the release. The owner blends the two envelopes by its
    current amount of gain change (response), stretches all times with its sag
    state, and the result rises and falls no faster than the slew limits.

    Levels are tracked in the domain of the detection power (the rectified input
    raised to it) and returned as linear amplitude.
*/
class EnvelopeFollower
{
public:
    /** Builds a follower for 44.1 kHz with 0.125 ms transient, 10 ms attack,
        100 ms release, slew 0.5 and adaptability 2. */
    EnvelopeFollower();

    //==============================================================================
    /** Sets the transient time in ms; an unchanged value recomputes nothing. */
    void setTransientTime (double ms);

    /** Sets the attack time in ms with its coefficient and slew limit. */
    void setAttackTime (double ms);

    /** Sets the release time in ms with its coefficient and slew limit. */
    void setReleaseTime (double ms);

    /** Sets the slew amount, capped at 0.9999 (a NaN passes), and recomputes both slew limits. */
    void setSlew (double newSlew);

    /** Sets how far the times may adapt: factors from 1/a to a, with a at least 1 (a NaN gives 1). */
    void setAdaptability (double adaptability);

    //==============================================================================
    double getSampleRate() const noexcept { return sampleRate; }
    double getTransientTime() const noexcept { return transientMs; }
    double getAttackTime() const noexcept { return attackMs; }
    double getReleaseTime() const noexcept { return releaseMs; }
    double getSlew() const noexcept { return slew; }
    double getTransientCoefficient() const noexcept { return transientCoefficient; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getAttackSlewLimit() const noexcept { return attackSlewLimit; }
    double getReleaseSlewLimit() const noexcept { return releaseSlewLimit; }
    double getAdaptMaximum() const noexcept { return adaptMaximum; }
    double getAdaptMinimum() const noexcept { return adaptMinimum; }

    /** One channel's state, for engines that advance many followers side by side. */
    struct ChannelState
    {
        double envelope, slowEnvelope, slewedLevel, attackState, fastEnvelope;
    };

    ChannelState getChannelState (int channel) const noexcept
    {
        const auto c = static_cast<size_t> (channel);
        return { envelope[c], slowEnvelope[c], slewedLevel[c], attackState[c], fastEnvelope[c] };
    }

    void setChannelState (int channel, const ChannelState& state) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        envelope[c] = state.envelope;
        slowEnvelope[c] = state.slowEnvelope;
        slewedLevel[c] = state.slewedLevel;
        attackState[c] = state.attackState;
        fastEnvelope[c] = state.fastEnvelope;
    }

    //==============================================================================
    /** Sizes the per-channel state, recomputes the coefficients for the new rate and resets. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every channel's state. */
    void reset() noexcept;

    /** Advances one channel by one side-chain sample and returns its level (linear amplitude). */
    double processSample (int channel, double x) noexcept;

    //==============================================================================
    /** Exponent applied to the rectified input (written by the engine once per block). */
    double detectionPower;
    /** Rectifier asymmetry at no gain change: 1 counts the positive half-wave double and the negative not at all. */
    double lowOffset;
    /** Rectifier asymmetry at full gain change. */
    double highOffset;
    /** The owner's current amount of gain change, 0 to 1, written before every sample. */
    double response;
    /** The owner's sag value, 0 to 1, written before every sample; 1 doubles every time. */
    double sagState;

private:
    double coefficientFor (double ms) const noexcept;
    double slewLimitFor (double ms) const noexcept;

    std::vector<double> envelope;
    std::vector<double> slowEnvelope;
    std::vector<double> slewedLevel;
    std::vector<double> attackState;
    std::vector<double> fastEnvelope;

    double sampleRate;
    double transientCoefficient;
    double attackCoefficient;
    double releaseCoefficient;
    double attackSlewLimit;
    double releaseSlewLimit;
    double transientMs;
    double attackMs;
    double releaseMs;
    double adaptMaximum;
    double adaptMinimum;
    double slew;
};

//==============================================================================
inline double EnvelopeFollower::processSample (int channel, double x) noexcept
{
    using quenfold::clampUpperFirst;
    constexpr double floor = 0.000001;
    const auto c = static_cast<size_t> (channel);

    const auto E = envelope[c];
    const auto S = slowEnvelope[c];
    const auto L = slewedLevel[c];
    const auto A = attackState[c];
    const auto F = fastEnvelope[c];

    const auto offset = lowOffset + (highOffset - lowOffset) * response;
    const auto sign = x > 0.0 ? 1.0 : -1.0;
    const auto v = quenfold::powerCurve ((sign * offset + 1.0) * std::abs (x), detectionPower);

    const auto newF = (F - v) * transientCoefficient + v;
    const auto newA = std::max (floor, (A - v) * attackCoefficient + v);
    const auto e = std::max (floor, E);

    // Above its attack average the detector speeds the times up, below it slows them down.
    const auto ratio = clampUpperFirst (1.0 / std::max (floor, v / newA), adaptMinimum, adaptMaximum);
    const auto rise = newF > E ? 1.0 / ((newF - E) / e + 1.0) : 1.0;
    const auto fall = E > newF ? 1.0 / ((E - newF) / e + 1.0) : 1.0;

    const auto attackScale = (1.0 + sagState) * clampUpperFirst (ratio * rise, adaptMinimum, adaptMaximum);
    const auto releaseScale = (1.0 + sagState) * clampUpperFirst (ratio * fall, adaptMinimum, adaptMaximum);

    // Dividing a pole's distance from 1 by the scale stretches its time by about the scale.
    const auto aC = clampUpperFirst (1.0 + (attackCoefficient - 1.0) / attackScale, floor, 1.0 - floor);
    const auto rC = clampUpperFirst (1.0 + (releaseCoefficient - 1.0) / releaseScale, floor, 1.0 - floor);

    auto newE = (E - newF) * (newF > E ? aC : rC) + newF;

    // The slow envelope releases at about half the speed of the main one.
    const auto slowCoefficient = newF > S ? aC : (rC - 1.0) / 2.0 + 1.0;
    const auto newS = (S - newF) * slowCoefficient + newF;

    if (newS > newE)
        newE = (newE - newS) * rC + newS;

    const auto target = (1.0 - response) * newE + response * newS;
    const auto d = target - L;
    const auto step = d > 0.0 ? std::min (attackSlewLimit / attackScale, d)
                               : std::max (-releaseSlewLimit / releaseScale, d);
    const auto newL = L + step;

    envelope[c] = newE;
    slowEnvelope[c] = newS;
    slewedLevel[c] = newL;
    attackState[c] = newA;
    fastEnvelope[c] = newF;

    return quenfold::inversePowerCurve (newL, detectionPower);
}
