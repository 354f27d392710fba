#pragma once

#include <juce_dsp/juce_dsp.h>

/** Applies a juce::dsp::Gain to a block, except when it is settled at exactly one.

    A settled gain multiplies every sample by its value; by exactly one, that gives
    each sample back as it was (a signalling NaN would come back quiet, but the
    samples of the volume and output stages have all come out of arithmetic already
    and hold none), so the pass over the block is left out.
*/
inline void applySettledGain (juce::dsp::Gain<double>& gain, juce::dsp::AudioBlock<double> block) noexcept
{
    if (! gain.isSmoothing() && gain.getGainLinear() == 1.0)
        return;

    gain.process (juce::dsp::ProcessContextReplacing<double> (block));
}
