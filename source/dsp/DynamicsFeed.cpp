#include "processor/ChannelAudioProcessor.h"

// Placeholder: the dynamics section passes audio through until the engine lands.
void ChannelAudioProcessor::processDynamics (juce::dsp::AudioBlock<double>&) {}
