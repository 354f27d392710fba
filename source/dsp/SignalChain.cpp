/*
 * Supplies audio callbacks that leave audio untouched. Both processBlock overloads have empty
 * bodies, so the host's buffer comes back as it went in. The bypassed overloads hand the buffer to
 * JUCE's own bypass handling. prepareToPlay still sizes the working buffers and calls the
 * preparation hooks, whose bodies here do nothing, like those of the stereo, filter and equaliser
 * stages.
 */
#include "processor/ChannelAudioProcessor.h"

// Placeholder audio callbacks: audio passes through unchanged until the chain lands.

void ChannelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Below an 80 kHz host rate the chain runs at twice the host rate.
    oversamplingEnabled = sampleRate < 80000.0;
    doubleBuffer.setSize (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()), maximumExpectedSamplesPerBlock, false, false, true);
    returnBuffer.setSize (2, maximumExpectedSamplesPerBlock, false, false, true);
    prepareMixersAndGains (sampleRate, maximumExpectedSamplesPerBlock);
    // Twice the host block size, the bound an oversampled block needs.
    prepareDsp (sampleRate, 2 * maximumExpectedSamplesPerBlock);
}

void ChannelAudioProcessor::reset() {}

void ChannelAudioProcessor::processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

void ChannelAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void ChannelAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    // Passes the buffer and MIDI on to JUCE's default bypass handling.
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

void ChannelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

void ChannelAudioProcessor::prepareMixersAndGains (double, int) {}
void ChannelAudioProcessor::prepareDsp (double, int) {}
void ChannelAudioProcessor::resetHostRateSmoothers (double) {}
void ChannelAudioProcessor::resetDspRateSmoothers (double) {}
void ChannelAudioProcessor::initialiseSmoothers() {}
void ChannelAudioProcessor::processFxLoop (juce::dsp::AudioBlock<double>, juce::dsp::AudioBlock<double>, juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::processStereo (juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::applyWidth (juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::applyPan (juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::applyPolarity (juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::processFilters (juce::dsp::AudioBlock<double>) {}
void ChannelAudioProcessor::processEqBand (juce::dsp::ProcessContextReplacing<double>, EqFilter&, EqCoefficientCache&, std::int32_t, float, float, float) {}
