#include "processor/ChannelAudioProcessor.h"

// While the host bypasses the plug-in, its output is still the input delayed by the
// reported latency, so the host's delay compensation keeps the track aligned; a mono
// input reaches both channels and the send stays silent.

void ChannelAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    auto mainBus = getBusBuffer (buffer, false, 0);
    auto sendBus = getBusBuffer (buffer, false, 1);

    if (getMainBusNumInputChannels() == 1 && numSamples > 0)
        mainBus.copyFrom (1, 0, mainBus, 0, 0, numSamples);

    juce::dsp::AudioBlock<double> mainBlock (mainBus);
    hostBypassDelay.process (mainBlock);
    sendBus.clear();
}

void ChannelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    processAsDouble (buffer, midiMessages, &ChannelAudioProcessor::processBlockBypassed);
}
