/*
 * Prepares the channel processor for a host rate and block size, and returns it to silence.
 * prepareToPlay first decides whether the chain runs at twice the host rate. It then sizes the
 * buffers, prepares the mixers, gains, oversamplers, filters and dynamics, gives the smoothers
 * their ramps and starting values, and ends in reset. prepareDsp sets processingRate and
 * highestFilterFrequency, which limitToProcessingBand reads, so prepareDsp must run before any
 * cutoff is set.
 */
#include "dsp/SharedConstants.h"
#include "processor/ChannelAudioProcessor.h"

#include <algorithm>

namespace
{
/** Above this host rate the section runs at the host rate; below it, at twice the rate. */
constexpr double oversamplingLimit = 80000.0;

/** The filters and coefficient makers stay this far below the processing Nyquist,
    so that the 20 kHz defaults cannot fold over or blow up at low host rates. */
constexpr double highestFilterFrequencyRatio = 0.49;

using EqFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>, juce::dsp::IIR::Coefficients<double>>;

/** Placeholder coefficients until the first block computes the real ones; they also
    give every band its second-order state now, so that no block has to allocate it. */
void initialiseEqFilters (const double& processingRate, std::array<EqFilter, 6>& filters)
{
    // With a 16 kHz host the processing rate is 32 kHz, and this gives min(20000, 15680) = 15680
    // Hz. At any processing rate above about 40.8 kHz it stays at 20 kHz.
    const auto frequency = juce::jmin (20000.0, highestFilterFrequencyRatio * processingRate);

    for (auto& filter : filters)
        *filter.state = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (processingRate, frequency, 0.7);
}

// Returns every cache to its default-constructed value, so nothing computed for an earlier rate
// survives a new prepare.
void forgetEqCoefficients (std::array<EqCoefficientCache, 6>& caches)
{
    for (auto& cache : caches)
        cache = EqCoefficientCache {};
}
} // namespace

void ChannelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // At 48 kHz this is true and the chain runs at 96 kHz; at 96 kHz it is false. prepareDsp and
    // resetDspRateSmoothers read the flag, so it must be set first.
    oversamplingEnabled = sampleRate < oversamplingLimit;
    preparedBlockSize = maximumExpectedSamplesPerBlock;

    doubleBuffer.setSize (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                          maximumExpectedSamplesPerBlock, false, false, true);
    returnBuffer.setSize (2, maximumExpectedSamplesPerBlock, false, false, true);

    prepareMixersAndGains (sampleRate, maximumExpectedSamplesPerBlock);
    oversampler.initProcessing (static_cast<size_t> (juce::jmax (0, maximumExpectedSamplesPerBlock)));
    halfBandOversampler.prepare (maximumExpectedSamplesPerBlock);
    // The block bound is twice the host block size, because an oversampled block holds twice as
    // many samples; the same bound is kept with oversampling off.
    prepareDsp (sampleRate, 2 * maximumExpectedSamplesPerBlock);

    // The ramp lengths are set before initialiseSmoothers settles each smoother on its parameter,
    // so no smoother starts out ramping.
    resetHostRateSmoothers (sampleRate);
    resetDspRateSmoothers (sampleRate);
    initialiseSmoothers();

    // limitToProcessingBand reads highestFilterFrequency, which prepareDsp has just computed for
    // the new rate.
    highPassFilter.setCutoffFrequency (limitToProcessingBand (hpFreqSmoother.getCurrentValue()));
    highPassFilter.setResonance (static_cast<double> (hpQSmoother.getCurrentValue()));
    lowPassFilter.setCutoffFrequency (limitToProcessingBand (lpFreqSmoother.getCurrentValue()));
    lowPassFilter.setResonance (static_cast<double> (lpQSmoother.getCurrentValue()));

    // The gains and mixers must begin at their parameters, not fade in from silence
    // or cross over from fully wet: the reset below settles them on these targets.
    startGainsAndMixersAtParameters();
    reset();
}

void ChannelAudioProcessor::prepareMixersAndGains (double sampleRate, int maximumBlockSize)
{
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (juce::jmax (0, maximumBlockSize)), 2 };
    fxLoopMixer.prepare (spec);
    fxLoopMixerState.prepare (spec);
    sendGain.prepare (spec);
    returnGain.prepare (spec);
    bypassMixer.prepare (spec);
    bypassMixerState.prepare (spec);
    outputGain.prepare (spec);
    volumeGain.prepare (spec);
}

void ChannelAudioProcessor::prepareDsp (double sampleRate, int maximumBlockSize)
{
    // The host is told the latency in whole samples, while the bypass mixers get it as a double
    // with its fractional part; with oversampling off, all of them get zero.
    const auto latency = oversamplingEnabled ? static_cast<int> (oversampler.getLatencyInSamples()) : 0;
    setLatencySamples (latency); // tells the host only when it changes
    const auto wetLatency = oversamplingEnabled ? oversampler.getLatencyInSamples() : 0.0;
    bypassMixer.setWetLatency (wetLatency);
    bypassMixerState.setWetLatency (wetLatency);
    // The delay line is sized for the oversampler's latency even with oversampling off, and is
    // then set to zero delay.
    hostBypassDelay.prepare (2, static_cast<int> (oversampler.getLatencyInSamples()));
    hostBypassDelay.setDelay (latency);

    processingRate = oversamplingEnabled ? sampleRate + sampleRate : sampleRate;
    highestFilterFrequency = highestFilterFrequencyRatio * processingRate;

    const juce::dsp::ProcessSpec spec { processingRate, static_cast<juce::uint32> (juce::jmax (0, maximumBlockSize)), 2 };
    highPassFilter.prepare (spec);
    lowPassFilter.prepare (spec);

    for (auto& filter : eqFilters)
        filter.prepare (spec);

    dynamicsEngine.prepare (spec);
    // Grows the buffer to the largest block bound seen and never shrinks it, so processing need
    // not allocate.
    dynamicsControls.resize (std::max (dynamicsControls.size(), static_cast<size_t> (spec.maximumBlockSize)));

    lowPassFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPassFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);

    initialiseEqFilters (processingRate, eqFilters);
    forgetEqCoefficients (eqCaches);
}

void ChannelAudioProcessor::startGainsAndMixersAtParameters()
{
    // Converts dB to linear gain through the natural logarithm: -6 dB gives exp(-6 * 0.1151) ≈
    // 0.501.
    sendGain.setGainLinear (std::exp (static_cast<double> (fxLoopSendDBValue->load()) * quenfold::decibelsToLog));
    returnGain.setGainLinear (std::exp (static_cast<double> (fxLoopReturnDBValue->load()) * quenfold::decibelsToLog));
    volumeGain.setGainLinear (static_cast<double> (volumeLinearValue->load()));
    outputGain.setGainLinear (std::exp (static_cast<double> (outputDBValue->load()) * quenfold::decibelsToLog));
    fxLoopMixer.setWetMixProportion (static_cast<double> (fxLoopMixValue->load()));
    fxLoopMixerState.setWetMixProportion (static_cast<double> (fxLoopMixValue->load()));
    // A bypass value of 0 leaves the filters and dynamics fully wet (1.0); any other value makes
    // both mixers fully dry.
    bypassMixer.setWetMixProportion (filterAndDynBypValue->load() == 0.0f ? 1.0 : 0.0);
    bypassMixerState.setWetMixProportion (filterAndDynBypValue->load() == 0.0f ? 1.0 : 0.0);
}

void ChannelAudioProcessor::reset()
{
    fxLoopMixer.reset();
    fxLoopMixerState.reset();
    sendGain.reset();
    returnGain.reset();
    highPassFilter.reset();
    lowPassFilter.reset();
    highPassState.reset();
    lowPassState.reset();

    for (auto& filter : eqFilters)
        filter.reset();

    for (auto& state : eqStates)
        state.reset();

    dynamicsEngine.reset();
    bypassMixer.reset();
    bypassMixerState.reset();
    outputGain.reset();
    volumeGain.reset();

    if (oversamplingEnabled)
    {
        oversampler.reset();
        halfBandOversampler.reset();
    }

    hostBypassDelay.reset();
}

double ChannelAudioProcessor::limitToProcessingBand (double frequency) const noexcept
{
    // Clamps from above only. With a 16 kHz host, a 20 kHz cutoff becomes 15680 Hz; with a 48 kHz
    // host (ceiling 47040 Hz), it passes unchanged.
    return juce::jmin (frequency, highestFilterFrequency);
}
