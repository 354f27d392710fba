#pragma once

#include "dsp/EnvelopeFollower.h"
#include "dsp/SharedConstants.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

/** One gain stage of the dynamics engine: two envelope followers measure the side
    chain, a soft-knee gain computer turns the level into a gain (downward above
    the threshold or upward below it), and a one-pole smoother applies it.

    The unit feeds its own amount of gain change back as the followers' response:
    it blends the follower weighted towards peaks into the one weighted towards
    the average, shapes their rectifiers, stretches their times through a slow
    sag state that also eases the threshold, and raises the ratio (vari-mu).
*/
class DynamicsUnit
{
public:
    /** Gain computer modes. */
    static constexpr std::int32_t downwardMode = 0;
    static constexpr std::int32_t upwardMode = 1;

    /** Builds a downward unit: threshold 0 dB, ratio 2, knee 18 dB, smoothing 3 ms, sag 512 ms. */
    DynamicsUnit();

    //==============================================================================
    /** Sets the threshold in dB. */
    void setThreshold (double dB);

    /** Sets the ratio; -1 makes a negator (the output falls as the input rises). */
    void setRatio (double r);

    /** Sets the knee width in dB; 0 is a hard knee. A NaN passes to the knee values. */
    void setKnee (double k);

    /** Sets the gain smoothing time in ms. */
    void setSmoothTime (double ms);

    /** Sets the time in ms over which the sag follows the response. */
    void setSagTime (double ms);

    /** Sets the transient time of both followers. */
    void setTransientTime (double ms);

    //==============================================================================
    double getThreshold() const noexcept { return thresholdDB; }
    double getThresholdThird() const noexcept { return thresholdThird; }
    double getRatio() const noexcept { return ratio; }
    double getSlope() const noexcept { return slope; }
    double getKnee() const noexcept { return kneeDB; }
    double getHalfKnee() const noexcept { return halfKnee; }
    double getKneeFactor() const noexcept { return kneeFactor; }
    double getSmoothTime() const noexcept { return smoothMs; }
    double getSagTime() const noexcept { return sagMs; }

    /** The channel's current linear gain. */
    double getGain (int channel) const noexcept { return gains[static_cast<size_t> (channel)]; }

    double getSagCoefficient() const noexcept { return sagCoefficient; }
    double getSmoothCoefficient() const noexcept { return smoothCoefficient; }

    /** True while the unit passes its input untouched and its state rests. */
    bool isIdle() const noexcept { return mode == upwardMode && thresholdDB <= -79.999; }

    /** One channel's state, for engines that advance many units side by side. */
    struct ChannelState
    {
        double gain, slope, sag;
    };

    ChannelState getChannelState (int channel) const noexcept
    {
        const auto c = static_cast<size_t> (channel);
        return { gains[c], slopes[c], sags[c] };
    }

    void setChannelState (int channel, const ChannelState& state) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        gains[c] = state.gain;
        slopes[c] = state.slope;
        sags[c] = state.sag;
    }

    //==============================================================================
    /** Sizes the per-channel state, prepares both followers and resets. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Gains to 1, sag to 0, slope state to the present ratio's, followers cleared. */
    void reset() noexcept;

    /** Processes one sample of one channel: the side chain sets the gain, which is applied to input. */
    double processSample (int channel, double input, double sidechain) noexcept;

    //==============================================================================
    /** Follower weighted by 1 - response: the average-like detector. */
    EnvelopeFollower lowFollower;
    /** Follower weighted by response: the peak-like detector. */
    EnvelopeFollower highFollower;

    /** downwardMode or upwardMode. */
    std::int32_t mode;
    /** Sign of the sag's threshold shift: +1 for downward stages, -1 for the upward one. */
    double direction;
    /** Exponent applied to the amount of gain change before it is fed back. */
    double responsePower;
    /** The ratio is multiplied by up to this at full gain change (1 = off). */
    double variMu;

private:
    double coefficientFor (double ms) const noexcept;

    std::vector<double> gains;
    std::vector<double> slopes;
    std::vector<double> sags;

    double sagCoefficient;
    double smoothCoefficient;
    double thresholdDB;
    double ratio;
    double kneeDB;
    double smoothMs;
    double sagMs;
    double slope;
    double halfKnee;
    double kneeFactor;
    double thresholdThird;
};

//==============================================================================
inline double DynamicsUnit::processSample (int channel, double input, double sidechain) noexcept
{
    using quenfold::clampUpperFirst;
    using quenfold::logToDecibels;

    // With the lower threshold at its -80 dB floor the upward stage is off and its state rests.
    if (isIdle())
        return input;

    const auto c = static_cast<size_t> (channel);
    const auto g = gains[c];
    const auto sag = sags[c];

    // The present gain change as a fraction of the most this stage gives.
    double r;

    if (mode == upwardMode)
        r = clampUpperFirst (std::abs (logToDecibels * std::log (std::max (0.0001, g)))
                                 / std::max (1.0, std::abs (slopes[c]) * (thresholdDB + 80.0)),
                             0.0, 1.0);
    else if (0.0 < ratio && ratio < 1.0)
        r = 1.0 - 1.0 / std::max (1.0, g);
    else
        r = clampUpperFirst (std::abs (1.0 - g), 0.0, 1.0);

    const auto currentResponse = quenfold::powerCurve (r, responsePower);
    lowFollower.response = currentResponse;
    highFollower.response = currentResponse;

    const auto newSag = (sag - currentResponse) * sagCoefficient + currentResponse;
    lowFollower.sagState = newSag;
    highFollower.sagState = newSag;

    // Sag eases the threshold by up to a third of its value: less reduction, less boost.
    const auto effectiveThreshold = thresholdDB - newSag * thresholdThird * direction;

    const auto lo = lowFollower.processSample (channel, sidechain);
    const auto hi = highFollower.processSample (channel, sidechain);

    const auto levelDB = logToDecibels * std::log (std::max (0.0001, hi * currentResponse + lo * (1.0 - currentResponse)));
    const auto over = levelDB - effectiveThreshold;

    // Vari-mu: the ratio grows towards variMu times itself as the gain change grows.
    auto s = slope;

    if (ratio != -1.0 && variMu != 1.0)
        s = 1.0 - 1.0 / (((variMu - 1.0) * currentResponse + 1.0) * ratio);

    const auto K = halfKnee;
    const auto F = kneeFactor;
    double gainDB;

    if (mode == upwardMode)
        gainDB = over > K ? 0.0 : (over < -K ? -s * over : s * (K - over) * (K - over) * F);
    else
        gainDB = over < -K ? 0.0 : (over > K ? -s * over : -s * (over + K) * (over + K) * F);

    const auto target = gainDB == 0.0 ? 1.0 : std::exp (gainDB * quenfold::decibelsToLog);
    const auto newGain = (g - target) * smoothCoefficient + target;

    gains[c] = newGain;
    slopes[c] = s;
    sags[c] = newSag;

    return newGain * input;
}
