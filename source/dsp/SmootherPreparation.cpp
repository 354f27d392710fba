/*
 * Sets the ramp lengths and starting values of the parameter smoothers. The stereo, equaliser and
 * polarity smoothers and the four gains ramp over 0.1 s at the host rate. The filter and dynamics
 * smoothers ramp over 0.1 s at the processing rate, which is doubled when oversampling is on.
 * initialiseSmoothers then settles each smoother on its parameter's current value. The resets must
 * run before it, and oversamplingEnabled must already be set.
 */
#include "processor/ChannelAudioProcessor.h"

namespace
{
/** Parameter ramps last 0.1 s (the float constant, widened, as the gains use it). */
constexpr double rampSeconds = static_cast<double> (0.1f);

// Truncates: at 48 kHz, 48000 * 0.1000000015 gives 4800 steps; at 44.1 kHz it gives 4410.
int rampSteps (double rate) noexcept
{
    return static_cast<int> (rate * rampSeconds);
}

// The fold calls reset with the same step count on each smoother, in the order given.
template <typename... Smoothers>
void resetSmoothers (const int& numSteps, Smoothers&... smoothers)
{
    (smoothers.reset (numSteps), ...);
}

/** Gives a smoother its parameter's bounds and settles it on the parameter's value. */
template <typename Smoother>
void initialiseSmoother (Smoother& smoother, juce::AudioProcessorValueTreeState& parameters, const char* parameterId)
{
    const auto& range = parameters.getParameterRange (parameterId);
    smoother.minimum = range.start;
    smoother.maximum = range.end;
    // Both the current value and the target take the parameter's value, so the smoother starts
    // settled rather than ramping from a leftover value.
    smoother.setCurrentAndTargetValue (parameters.getRawParameterValue (parameterId)->load());
}
} // namespace

void ChannelAudioProcessor::resetHostRateSmoothers (double sampleRate)
{
    resetSmoothers (rampSteps (sampleRate),
                    widthSmoother, panAngleSmoother,
                    eqFreqSmoother, eqQSmoother, eqPeakSmoother, eqTiltSmoother, eqPositionSmoother,
                    polaritySmoother);

    for (auto* gain : { &sendGain, &returnGain, &volumeGain, &outputGain })
        gain->setRampDurationSeconds (rampSeconds);
}

void ChannelAudioProcessor::resetDspRateSmoothers (double sampleRate)
{
    // With a 48 kHz host this is 96000, so these ramps take 9600 steps, still 0.1 s of processing
    // time.
    const auto rate = oversamplingEnabled ? sampleRate + sampleRate : sampleRate;

    resetSmoothers (rampSteps (rate),
                    hpFreqSmoother, hpQSmoother, lpFreqSmoother, lpQSmoother,
                    dynBandLinkSmoother, dynStereoLinkSmoother, dynDriveSmoother, dynThresholdSmoother,
                    negatorThresholdSmoother, lowerThresholdSmoother,
                    dynTransientTimeSmoother, dynAttackTimeSmoother, dynReleaseTimeSmoother, dynSlewSmoother,
                    dynCompensationSmoother, dynAdaptabilitySmoother, dynCrossover1Smoother, dynCrossover2Smoother,
                    dynLowCompOffsetSmoother, dynHighCompOffsetSmoother, dynNegMixSmoother, dynRatioSmoother,
                    dynVariMuSmoother, dynKneeSmoother, dynSmoothTimeSmoother, dynSagTimeSmoother,
                    dynMakeupSmoother, dynMixSmoother);
}

void ChannelAudioProcessor::initialiseSmoothers()
{
    auto initialise = [this] (auto& smoother, const char* parameterId)
    {
        initialiseSmoother (smoother, parameters, parameterId);
    };

    initialise (widthSmoother, "width");
    // Uses the same scaling by pi/2 that applyPan uses for its target, so a steady pan does not
    // ramp in the first block.
    panAngleSmoother.setCurrentAndTargetValue (panValue->load() * 1.5707964f);

    initialise (hpFreqSmoother, "hpFreq");
    initialise (hpQSmoother, "hpQ");
    initialise (lpFreqSmoother, "lpFreq");
    initialise (lpQSmoother, "lpQ");
    initialise (eqFreqSmoother, "eqFreq");
    initialise (eqQSmoother, "eqQ");
    initialise (eqPeakSmoother, "eqPeakDB");
    initialise (eqTiltSmoother, "eqTiltDB");
    initialise (eqPositionSmoother, "eqPosition");
    initialise (dynBandLinkSmoother, "dynBandLink");
    initialise (dynStereoLinkSmoother, "dynStereoLink");
    initialise (dynDriveSmoother, "dynDriveDB");
    initialise (dynThresholdSmoother, "dynThreshold");

    // The two derived thresholds come from several parameters, so they are set directly and get no
    // bounds. A threshold of -20, threshold2 of 2 and ratio of 4 give (1 - 0.5) * -20 = -10.
    const auto threshold = dynThresholdValue->load();
    const auto quotient = dynThreshold2Value->load() / dynRatioValue->load();
    negatorThresholdSmoother.setCurrentAndTargetValue ((1.0f - quotient) * threshold);
    // This runs linearly from -80 when the lower-threshold value is 0 to the threshold itself when
    // it is 1. A threshold of -20 with 0.5 gives 60 * 0.5 - 80 = -50.
    const auto sum = threshold + 80.0f;
    lowerThresholdSmoother.setCurrentAndTargetValue (sum * dynLowerThresholdValue->load() - 80.0f);

    initialise (dynTransientTimeSmoother, "dynTransientTime");
    initialise (dynAttackTimeSmoother, "dynAttackTime");
    initialise (dynReleaseTimeSmoother, "dynReleaseTime");
    initialise (dynSlewSmoother, "dynSlew");
    initialise (dynCompensationSmoother, "dynCompensation");
    initialise (dynAdaptabilitySmoother, "dynAdaptability");
    initialise (dynCrossover1Smoother, "dynCrossover1");
    initialise (dynCrossover2Smoother, "dynCrossover2");
    initialise (dynLowCompOffsetSmoother, "dynLowCompOffset");
    initialise (dynHighCompOffsetSmoother, "dynHighCompOffset");
    initialise (dynNegMixSmoother, "dynNegMix");
    initialise (dynRatioSmoother, "dynRatio");
    initialise (dynVariMuSmoother, "dynVariMuMult");
    initialise (dynKneeSmoother, "dynKneeDB");
    initialise (dynSmoothTimeSmoother, "dynSmoothTime");
    initialise (dynSagTimeSmoother, "dynSagTime");
    initialise (dynMakeupSmoother, "dynMakeupDB");
    initialise (dynMixSmoother, "dynMix");

    // Maps the switch as applyPolarity does: 0 gives +1 and any other value gives -1.
    polaritySmoother.setCurrentAndTargetValue (polarityValue->load() == 0.0f ? 1.0f : -1.0f);
}
