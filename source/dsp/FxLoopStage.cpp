#include "dsp/SharedConstants.h"
#include "processor/ChannelAudioProcessor.h"

// The external effects loop: the "Send" bus carries the main signal at the send level;
// the host's "Return" signal, at the return level, is mixed into the main signal by
// fxLoopMix. The loop's own latency is not compensated.

void ChannelAudioProcessor::processFxLoop (juce::dsp::AudioBlock<double> mainBlock,
                                           juce::dsp::AudioBlock<double> sendBlock,
                                           juce::dsp::AudioBlock<double> returnBlock)
{
    const auto sendChannels = getChannelCountOfBus (false, 1);
    const auto returnChannels = getChannelCountOfBus (true, 1);

    if (sendChannels >= 2)
    {
        sendBlock.copyFrom (mainBlock);
        sendGain.setGainLinear (std::exp (static_cast<double> (fxLoopSendDBValue->load()) * quenfold::decibelsToLog));
        sendGain.process (juce::dsp::ProcessContextReplacing<double> (sendBlock));
    }
    else if (sendChannels == 1)
    {
        sendBlock.clear();
    }

    if (returnChannels >= 2)
    {
        fxLoopMixerState.pushDrySamples (mainBlock);
        returnGain.setGainLinear (std::exp (static_cast<double> (fxLoopReturnDBValue->load()) * quenfold::decibelsToLog));
        returnGain.process (juce::dsp::ProcessContextReplacing<double> (returnBlock));
        const auto loopMix = static_cast<double> (fxLoopMixValue->load());
        fxLoopMixer.setWetMixProportion (loopMix);
        fxLoopMixerState.setWetMixProportion (loopMix);
        fxLoopMixerState.mixWetSamples (returnBlock);
        mainBlock.copyFrom (returnBlock);
    }
}
