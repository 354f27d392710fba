/*
 * Runs the processor's audio path in double precision. Float blocks go through processAsDouble,
 * which copies each chunk into doubleBuffer and back, and double blocks are split by
 * forEachPreparedChunk so that each chunk processRoad sees fits the prepared buffers. processRoad
 * reads every parameter once per chunk. It then takes the signal through the effects loop (at the
 * start or the end), the stereo stage, the dry capture for the bypass mix, optional 2x
 * oversampling, the filters, three equaliser bands, the dynamics, three more bands, the wet/dry
 * mix, volume, output gain and polarity.
 */
#include "dsp/BlockChunks.h"
#include "dsp/SettledGain.h"
#include "dsp/SharedConstants.h"
#include "dsp/TiltDecomposition.h"
#include "processor/ChannelAudioProcessor.h"

void ChannelAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    // Nothing is sized before the first preparation: the audio passes unchanged.
    if (preparedBlockSize < 1)
        return;

    // Flush-to-zero holds for the whole block, which keeps decaying filter and envelope states out
    // of the denormal range.
    juce::ScopedNoDenormals noDenormals;
    forEachPreparedChunk (buffer, preparedBlockSize, [this] (juce::AudioBuffer<double>& chunk) { processRoad (chunk); });
}

void ChannelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    // The float path reuses the double one through a member pointer; each chunk it passes already
    // fits the prepared size, so the double path hands that chunk to processRoad whole.
    processAsDouble (buffer, midiMessages, &ChannelAudioProcessor::processBlock);
}

void ChannelAudioProcessor::processAsDouble (juce::AudioBuffer<float>& buffer,
                                             juce::MidiBuffer& midiMessages,
                                             void (ChannelAudioProcessor::*process) (juce::AudioBuffer<double>&, juce::MidiBuffer&))
{
    forEachPreparedChunk (buffer, preparedBlockSize, [&] (juce::AudioBuffer<float>& chunk)
    {
        doubleBuffer.makeCopyOf (chunk, true);
        (this->*process) (doubleBuffer, midiMessages);
        // The result is narrowed back to float in the host's own buffer.
        chunk.makeCopyOf (doubleBuffer, true);
    });
}

void ChannelAudioProcessor::processRoad (juce::AudioBuffer<double>& buffer)
{
    // Everything read once, at the start of the block.
    const auto numSamples = buffer.getNumSamples();
    // Any nonzero loop position moves the effects loop after the wet/dry mix.
    const bool loopAtEnd = ! (fxLoopPositionValue->load() == 0.0f);
    // advance moves each ramp by the chunk's length and returns where the ramp then stands, one
    // value for the whole chunk: a 64-sample chunk moves a ramp 64 steps.
    const auto frequency = eqFreqSmoother.advance (eqFreqValue->load(), numSamples);
    const auto q = eqQSmoother.advance (eqQValue->load(), numSamples);
    const auto peak = eqPeakSmoother.advance (eqPeakDBValue->load(), numSamples);
    const auto tilt = TiltDecomposition::split (frequency, eqTiltSmoother.advance (eqTiltDBValue->load(), numSamples));
    const auto position = eqPositionSmoother.advance (eqPositionValue->load(), numSamples);
    // Bypass is all or nothing here: the wet proportion is 1 when the switch reads 0, and 0 for
    // any other value.
    const auto wet = filterAndDynBypValue->load() == 0.0f ? 1.0 : 0.0;
    const auto volume = volumeLinearValue->load();
    const auto outputDB = outputDBValue->load();

    auto mainBus = getBusBuffer (buffer, false, 0);
    auto sendBus = getBusBuffer (buffer, false, 1);
    auto returnBus = getBusBuffer (buffer, true, 1);

    // The return shares buffer channels with the outputs: keep it before anything writes.
    returnBuffer.makeCopyOf (returnBus, true);

    // An empty block has taken its new targets above; the stages have no samples to
    // work on, and the next block applies the same settings to its audio.
    if (numSamples == 0)
        return;

    // A mono input is copied to channel 1 so that the stereo stages see it on both sides.
    if (getMainBusNumInputChannels() == 1)
        mainBus.copyFrom (1, 0, mainBus, 0, 0, numSamples);

    juce::dsp::AudioBlock<double> mainBlock (mainBus);
    juce::dsp::AudioBlock<double> sendBlock (sendBus);
    juce::dsp::AudioBlock<double> returnBlock (returnBuffer);

    // A later host bypass continues from this input without a gap.
    hostBypassDelay.write (mainBlock);

    if (! loopAtEnd)
        processFxLoop (mainBlock, sendBlock, returnBlock);

    processStereo (mainBlock);
    // The dry signal is taken after the stereo stage and before oversampling, at the host rate, so
    // it lines up with the wet block once that has been downsampled.
    bypassMixerState.pushDrySamples (mainBlock);

    auto workBlock = oversamplingEnabled ? halfBandOversampler.processSamplesUp (mainBlock) : mainBlock;
    juce::dsp::ProcessContextReplacing<double> workContext (workBlock);

    processFilters (workBlock);

    // The equaliser's boost or cut is shared between before and after the dynamics.
    const auto before = 1.0f - position;
    processEqBand (workContext, eqFilters[0], eqStates[0], eqCaches[0], EqFilterType::peak, frequency, q, before * peak);
    processEqBand (workContext, eqFilters[1], eqStates[1], eqCaches[1], tilt.shelfType, frequency, q, before * tilt.shelfGainDB);
    processEqBand (workContext, eqFilters[2], eqStates[2], eqCaches[2], EqFilterType::peak, tilt.bellFrequency, q, before * tilt.bellGainDB);

    processDynamics (workBlock);

    processEqBand (workContext, eqFilters[3], eqStates[3], eqCaches[3], EqFilterType::peak, frequency, q, position * peak);
    processEqBand (workContext, eqFilters[4], eqStates[4], eqCaches[4], tilt.shelfType, frequency, q, position * tilt.shelfGainDB);
    processEqBand (workContext, eqFilters[5], eqStates[5], eqCaches[5], EqFilterType::peak, tilt.bellFrequency, q, position * tilt.bellGainDB);

    if (oversamplingEnabled)
        halfBandOversampler.processSamplesDown (mainBlock);

    bypassMixer.setWetMixProportion (wet);
    bypassMixerState.setWetMixProportion (wet);
    bypassMixerState.mixWetSamples (mainBlock);

    if (loopAtEnd)
        processFxLoop (mainBlock, sendBlock, returnBlock);

    volumeGain.setGainLinear (static_cast<double> (volume));
    applySettledGain (volumeGain, mainBlock);
    // The output level in dB becomes a linear factor through exp and quenfold::decibelsToLog.
    outputGain.setGainLinear (std::exp (static_cast<double> (outputDB) * quenfold::decibelsToLog));
    applySettledGain (outputGain, mainBlock);

    applyPolarity (mainBlock);
}
