#include "processor/ChannelAudioProcessor.h"
#include "processor/StateDocument.h"

// Both directions hold the parameter tree's lock only inside copyState and
// replaceState; the XML and the bytes are built and parsed outside it.

void ChannelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateDocument::write (parameters.copyState(), destData);
}

void ChannelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A damaged block is ignored: the settings the user has now stay.
    if (auto document = StateDocument::read (data, sizeInBytes, parameters.state.getType()))
        parameters.replaceState (StateDocument::toTree (*document, parameters));
}
