#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A dry/wet mixer whose dry path is delayed to line up with a latent wet path, as a
    crossfade around a section that reports latency.

    It computes exactly the samples of juce::dsp::DryWetMixer<double> with its default,
    linear mixing rule, given the same calls: the same Thiran-interpolated delay of the
    dry samples (the first-order all-pass that the JUCE delay line runs per sample, with
    its state and history), the same 50 ms linear ramps of the dry and wet gains, the
    same products and sums in the same order, and the same first-in first-out hand-over
    of dry samples between pushDrySamples and mixWetSamples. What differs is the
    bookkeeping: the delay reads one straight buffer per channel (the recent history in
    front of the pushed samples) instead of a ring addressed through remainders sample
    by sample, and the gains and the sum are applied in one pass.

    A whole-sample delay of one sample or more runs the all-pass with a coefficient of
    zero: each output is the older sample plus zero times a difference. For a block
    whose samples are all positive zeros or normal numbers below 2^1023 (and whose
    previous output is finite and below 2^1023) that sum is the older sample itself, so
    such a block is copied; any other block runs the all-pass sample by sample.
*/
class LatencyCompensatedMixer
{
public:
    /** A mixer whose dry delay can be set up to this many samples. */
    explicit LatencyCompensatedMixer (int maximumWetLatencyInSamples = 0);

    //==============================================================================
    /** Sets the wet proportion, 0 (dry) to 1 (wet); the gains ramp there over 50 ms. */
    void setWetMixProportion (double newWetMixProportion) noexcept;

    /** Sets the wet path's latency, and so the dry delay, in samples (fractions allowed). */
    void setWetLatency (double wetLatencyInSamples) noexcept;

    //==============================================================================
    /** Sizes the buffers for the channel count and block size, then resets. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the delay and the queued dry samples and ends the gain ramps at their targets. */
    void reset() noexcept;

    //==============================================================================
    /** Delays the dry samples and queues them for mixWetSamples. */
    void pushDrySamples (const juce::dsp::AudioBlock<const double>& drySamples) noexcept;

    /** Replaces the wet samples by the wet samples times the wet gain plus the queued dry
        samples times the dry gain. */
    void mixWetSamples (juce::dsp::AudioBlock<double> wetSamples) noexcept;

private:
    /** The delay's recent input and all-pass state for one channel. */
    struct DelayChannel
    {
        std::vector<double> line; // the last historyLength inputs, then room for a push
        double previousOutput = 0.0;
    };

    void updateGains() noexcept;
    void delayInto (DelayChannel& channel, const double* input, double* output, size_t numSamples) const noexcept;

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> dryVolume, wetVolume;
    double mix = 1.0;
    double sampleRate = 44100.0;

    // The dry delay: its settings as the JUCE Thiran delay line derives them.
    int maximumWetLatencyInSamples = 0;
    int historyLength = 4;
    double delay = 0.0, delayFrac = 0.0, alpha = 0.0;
    int delayInt = 0;
    std::vector<DelayChannel> delayChannels;

    // The delayed dry samples waiting for mixWetSamples.
    juce::AudioBuffer<double> bufferDry;
    juce::SingleThreadedAbstractFifo fifo;
};
