#include "processor/ChannelAudioProcessor.h"

// Polarity: a switch turns into a 0.1 s linear ramp between +1 and -1, passing through
// silence halfway, instead of a jump that would click.

void ChannelAudioProcessor::applyPolarity (juce::dsp::AudioBlock<double> block)
{
    polaritySmoother.setTargetValue (polarityValue->load() == 0.0f ? 1.0f : -1.0f);

    if (polaritySmoother.isSmoothing())
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto factor = static_cast<double> (polaritySmoother.getNextValue());
            left[i] *= factor;
            right[i] *= factor;
        }
        return;
    }

    if (polaritySmoother.getCurrentValue() != 1.0f)
        block.multiplyBy (-1.0);
}
