#pragma once

#include "processor/ChannelAudioProcessor.h"

/** Test access to the processor's private chain state (the processor names it a friend). */
class ChannelAudioProcessorInspector
{
public:
    explicit ChannelAudioProcessorInspector (ChannelAudioProcessor& processorToInspect) : processor (processorToInspect) {}

    bool isOversampling() const { return processor.oversamplingEnabled; }
    const EqCoefficientCache& eqCache (size_t band) const { return processor.eqCaches.at (band); }

    /** The magnitude of an equaliser band's current coefficients at a frequency (processing rate). */
    double eqBandMagnitude (size_t band, double frequency) const
    {
        return processor.eqFilters.at (band).state->getMagnitudeForFrequency (frequency, processor.processingRate);
    }

    double processingRate() const { return processor.processingRate; }

    const MultibandDynamics& dynamicsEngine() const { return processor.dynamicsEngine; }

    /** The dynamics smoothers' stored values: main, negator and lower threshold. */
    float thresholdRamp() const { return processor.dynThresholdSmoother.getCurrentValue(); }
    float negatorThresholdRamp() const { return processor.negatorThresholdSmoother.getCurrentValue(); }
    float lowerThresholdRamp() const { return processor.lowerThresholdSmoother.getCurrentValue(); }

private:
    ChannelAudioProcessor& processor;
};
