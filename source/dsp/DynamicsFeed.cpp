#include "processor/ChannelAudioProcessor.h"

#include <algorithm>

// The dynamics section of one block: the 27 dynamics parameters reach the engine
// once per block through their smoothers (most settings are costly to recompute,
// and every setter skips an unchanged value), while drive, negator mix, make-up
// and mix shape the audio directly and so step sample by sample.
void ChannelAudioProcessor::processDynamics (juce::dsp::AudioBlock<double>& block)
{
    const auto n = static_cast<int> (block.getNumSamples());

    const auto rawThreshold = dynThresholdValue->load();
    const auto rawRatio = dynRatioValue->load();

    const auto bandLink = dynBandLinkSmoother.advance (dynBandLinkValue->load(), n);
    const auto stereoLink = dynStereoLinkSmoother.advance (dynStereoLinkValue->load(), n);
    const auto threshold = dynThresholdSmoother.advance (rawThreshold, n);

    // The derived thresholds follow the raw values and ramp on their own.
    const auto negatorThreshold = negatorThresholdSmoother.advance ((1.0f - dynThreshold2Value->load() / rawRatio) * rawThreshold, n);
    const auto lowerThreshold = lowerThresholdSmoother.advance ((rawThreshold + 80.0f) * dynLowerThresholdValue->load() - 80.0f, n);

    const auto transient = dynTransientTimeSmoother.advance (dynTransientTimeValue->load(), n);
    const auto attack = dynAttackTimeSmoother.advance (dynAttackTimeValue->load(), n);
    const auto release = dynReleaseTimeSmoother.advance (dynReleaseTimeValue->load(), n);
    const auto slew = dynSlewSmoother.advance (dynSlewValue->load(), n);
    const auto compensation = dynCompensationSmoother.advance (dynCompensationValue->load(), n);
    const auto adaptability = dynAdaptabilitySmoother.advance (dynAdaptabilityValue->load(), n);
    const auto crossover1 = dynCrossover1Smoother.advance (dynCrossover1Value->load(), n);
    const auto crossover2 = dynCrossover2Smoother.advance (dynCrossover2Value->load(), n);

    // The powers take effect as a step at the block boundary: no smoother.
    const double lowCompPower = dynLowCompPowerValue->load();
    const double highCompPower = dynHighCompPowerValue->load();

    const auto lowCompOffset = dynLowCompOffsetSmoother.advance (dynLowCompOffsetValue->load(), n);
    const auto highCompOffset = dynHighCompOffsetSmoother.advance (dynHighCompOffsetValue->load(), n);
    const double responsePower = dynResponsePowerValue->load();
    const auto ratio = dynRatioSmoother.advance (rawRatio, n);
    const auto variMu = dynVariMuSmoother.advance (dynVariMuMultValue->load(), n);
    const auto knee = dynKneeSmoother.advance (dynKneeDBValue->load(), n);
    const auto smoothTime = dynSmoothTimeSmoother.advance (dynSmoothTimeValue->load(), n);
    const auto sagTime = dynSagTimeSmoother.advance (dynSagTimeValue->load(), n);

    auto& engine = dynamicsEngine;
    engine.bandLink = bandLink;
    engine.stereoLink = stereoLink;

    for (auto& band : engine.bands)
        band.setThresholds (lowerThreshold, threshold, negatorThreshold);

    // The times go first: a new compensation or crossover below re-applies them with its scaling.
    engine.setTransientTime (transient, false);
    engine.setAttackTime (attack, false);
    engine.setReleaseTime (release, false);

    for (auto& band : engine.bands)
        band.setSlew (slew);

    engine.setCompensation (compensation);

    for (auto& band : engine.bands)
        band.setAdaptability (adaptability);

    engine.setCrossovers (crossover1, crossover2);

    engine.setDetectionPowers (lowCompPower, highCompPower);

    engine.setLowCompOffset (lowCompOffset);
    engine.setHighCompOffset (highCompOffset);

    for (auto& band : engine.bands)
        for (auto& unit : band.units)
            unit.responsePower = responsePower;

    for (auto& band : engine.bands)
        band.setRatio (ratio);

    for (auto& band : engine.bands)
        for (auto& unit : band.units)
            unit.variMu = variMu;

    for (auto& band : engine.bands)
        band.setKnee (knee);
    for (auto& band : engine.bands)
        band.setSmoothTime (smoothTime);
    for (auto& band : engine.bands)
        band.setSagTime (sagTime);

    dynDriveSmoother.setTargetValue (dynDriveDBValue->load());
    dynNegMixSmoother.setTargetValue (dynNegMixValue->load());
    dynMakeupSmoother.setTargetValue (dynMakeupDBValue->load());
    dynMixSmoother.setTargetValue (dynMixValue->load());

    if (n < 1)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    // The four controls are stepped for the block, then the engine processes it in one
    // call (in pieces only when the block is longer than the one prepared for).
    const auto capacity = static_cast<int> (dynamicsControls.size());

    const auto nextControls = [this]() -> MultibandDynamics::SampleControls
    {
        return { dynDriveSmoother.getNextValue(), dynNegMixSmoother.getNextValue(),
                 dynMakeupSmoother.getNextValue(), dynMixSmoother.getNextValue() };
    };

    for (int start = 0; start < n; start += capacity)
    {
        const auto count = std::min (capacity, n - start);
        auto* controls = dynamicsControls.data();

        // Settled smoothers hand out their target at every step: one step serves the block.
        if (dynDriveSmoother.isSmoothing() || dynNegMixSmoother.isSmoothing()
            || dynMakeupSmoother.isSmoothing() || dynMixSmoother.isSmoothing())
        {
            for (int i = 0; i < count; ++i)
                controls[i] = nextControls();
        }
        else
        {
            std::fill (controls, controls + count, nextControls());
        }

        const auto offset = static_cast<size_t> (start);
        engine.processBlock (left + offset, right + offset, dynamicsControls.data(), count);
    }
}
