#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A whole-sample delay line for the main signal while the host bypasses the plug-in.

    A host compensates for the latency the plug-in reports, also while it bypasses it,
    so the bypassed signal has to arrive exactly as late as the processed one. The
    delay keeps hearing the input during normal processing (write), so switching the
    host bypass on continues the signal without a gap.
*/
class BypassDelay
{
public:
    /** Sizes the history for a number of channels and the longest delay; clears it. */
    void prepare (int numChannels, int maximumDelayInSamples);

    /** Sets the delay in samples, at most the prepared maximum. */
    void setDelay (int newDelayInSamples) noexcept;

    /** The delay in samples. */
    int getDelay() const noexcept { return delay; }

    /** Forgets the history: the next samples out are silent until the delay has passed. */
    void reset() noexcept;

    /** Records a block without changing it. */
    void write (const juce::dsp::AudioBlock<const double>& block) noexcept;

    /** Replaces a block by the delayed input, recording the block as it goes. */
    void process (juce::dsp::AudioBlock<double>& block) noexcept;

private:
    std::vector<std::vector<double>> history; // one ring per channel
    int delay = 0;
    size_t writePosition = 0;
};
